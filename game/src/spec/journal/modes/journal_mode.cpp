/*
 * Draws a journal screen into a texture and gives the screens derived from it their shared ways of
 * building layouts. The derived class names its layouts through forEachGui. render first collects
 * a signature of what they would show, then draws only when that signature, the target or the
 * target's pixels differ from the last drawing. Layouts made through createPage go through
 * buildAtOnce, which switches the texture manager's loading mode for the time of the build. update
 * and render both check that the screen is enabled.
 */
#include "game/src/spec/journal/modes/journal_mode.h"

#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/modes/journal_mode_host.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scoped_render_target.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"

#include <boost/core/demangle.hpp>

#include <stdexcept>
#include <utility>
#include <typeinfo>

namespace FsmStates
{
namespace
{
constexpr std::uint32_t modeClearDepth = 2;
constexpr std::uint32_t modeClearColourAndDepth = 3;
constexpr float modeAspect = 1.0f;
constexpr float modeFullOpacity = 1.0f;
// Pixels round the meshes' boxes the rasteriser may still reach: its rounding
// and the half pixel a draw may be shifted by.
constexpr std::uint32_t drawnAreaMargin = 2;
const CrcString completedId("completed");
}

JournalMode::JournalMode(JournalModeType type, JournalModeHost& host)
    : type_(type), host_(&host), model_(&host.getModeModel()), journalConfig_(&host.getModeJournalConfig())
{
}

JournalMode::~JournalMode() = default;

Gamecore::Journal& JournalMode::getJournal() const
{
    return model_->getJournal();
}

std::string JournalMode::className() const
{
    // typeid of a polymorphic object gives the class whose constructor has been reached, so log
    // lines written while a derived constructor runs already carry the derived name.
    return boost::core::demangle(typeid(*this).name());
}

const Gamecore::MapMarkerConfig* JournalMode::findListedMarker(int mapId, const std::string& name) const
{
    // The checked lookup throws for an unknown name. Turning that into null here lets the lists
    // skip one entry and go on with the rest. The pointer refers to the map's own config entry,
    // not to a copy.
    try
    {
        return &getJournal().getMap(mapId).getConfig().getMarkerChecked(name);
    }
    catch (const std::runtime_error&)
    {
        ORB_LOG_ERROR("%s: marker '%s' of map %d is left out", className().c_str(), name.c_str(), mapId);
        return nullptr;
    }
}

void JournalMode::update(float seconds)
{
    ORB_CHECK(enabled_);
    updateImpl(seconds);
}

void JournalMode::render(Texture& target)
{
    ORB_CHECK(enabled_);
    const TextureCore* core = target.getCore();
    TextureFrame* frame = core ? core->getFrame(0) : nullptr;
    TextureFramePlain* plain = frame ? frame->asPlain() : nullptr;
    ORB_CHECK_AS(plain, "frame");
    // Drawing on would go into whatever target was current.
    if (!plain)
        return;
    next_.clear();
    forEachGui([this](Gui::GuiManager& gui) {
        if (SceneCamera* camera = gui.getScene().getCamera())
            next_.addScene(*camera, modeAspect, modeFullOpacity);
    });
    // All three must hold to skip the drawing: the same picture, the same frame object, and pixels
    // nobody has changed since. Comparing the pointer alone would miss a frame whose content was
    // lost or overwritten.
    if (next_ == drawn_ && drawnTarget_ == plain && drawnTargetVersion_ == plain->getContentVersion())
        return;
    {
        const ScopedRenderTarget into(*plain);
        RenderSystem& renderSystem = *RenderSystem::instance();
        renderSystem.clear(modeClearColourAndDepth, 0, 1.0f, std::nullopt);
        bool first = true;
        forEachGui([&](Gui::GuiManager& gui) {
            // The first layout gets colour and depth cleared, later ones depth only, so they keep
            // the picture below but are not hidden by its depth. Four layouts make one full clear
            // and three depth clears.
            if (!first)
                renderSystem.clear(modeClearDepth, 0, 1.0f, std::nullopt);
            first = false;
            if (SceneCamera* camera = gui.getScene().getCamera())
                camera->render(modeAspect, modeFullOpacity);
        });
    }
    std::swap(drawn_, next_);
    drawnArea_ = drawn_.reach(plain->getWidth(), plain->getHeight(), drawnAreaMargin);
    drawnTarget_ = plain;
    // Read after the block above has finished drawing; a version taken earlier would not count the
    // drawing itself, and the next call could take that for a foreign change.
    drawnTargetVersion_ = plain->getContentVersion();
    ++drawCount_;
}

void JournalMode::updateGui(Gui::GuiManager* gui, float seconds)
{
    if (gui)
        gui->update(seconds);
}

void JournalMode::loadLayoutResources(const std::string& path)
{
    Gui::GuiManager::loadLayout("gui_tmp", path);
}

void JournalMode::buildAtOnce(const std::function<void()>& build) const
{
    TextureMan& textures = *TextureMan::instance();
    // Given back as it was: the journal may be building the screens with
    // their pictures loaded at once.
    const bool async = textures.isAsyncLoading();
    // Only a visible book forces loading at once; otherwise the mode the caller set stays in
    // force.
    if (host_->isShown())
        textures.setAsyncLoading(false);
    build();
    textures.setAsyncLoading(async);
    if (Timer* timer = Timer::frameTimer())
        timer->reset();
}

std::unique_ptr<Gui::GuiManager> JournalMode::createPage(const std::string& name, const std::string& path) const
{
    std::unique_ptr<Gui::GuiManager> page;
    buildAtOnce([&] { page = Gui::GuiManager::loadLayout(name, path); });
    return page;
}

void JournalMode::showCompleted(Gui::GuiManager& page, bool shown)
{
    if (Gui::Widget* completed = page.getRootWidget().findWidget(completedId, false))
        completed->setVisible(shown);
}

void JournalMode::hideCompleted(Gui::GuiManager& page)
{
    Gui::Widget* completed = page.getRootWidget().findWidget(completedId, false);
    if (completed && completed->isVisible())
        completed->setVisible(false);
}
}
