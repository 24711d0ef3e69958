/*
 * Three separate aids for game code: fading a 2D object's alpha, finding the textures that
 * particle files name, and turning GUI notifications into state machine events. The texture search
 * is plain text matching in two steps: a set's text yields layout paths, each layout's text yields
 * texture paths, and these go into the ResourcePack passed in. Nothing is kept between calls.
 */
#include "game/src/helpers/game_helpers.h"

#include "game/src/helpers/resource_pack.h"

#include "engine/internals/engine/scene_node_appliers.h"
#include "fini/fsm.h"
#include "game/src/fsm/fsm_events.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <cstring>
#include <memory>

namespace Helpers
{
namespace
{
// Calls found(value) for the quoted "src" value after every occurrence of
// tag in text; each next tag is searched from the start of the value found.
template <class Found>
void scanSources(const char* text, const char* tag, Found found)
{
    static constexpr char srcOpening[] = "src=\"";
    const char* at = std::strstr(text, tag);
    while (at)
    {
        // The search is not held within the tag, so a tag without src takes the next src in the
        // text.
        const char* src = std::strstr(at, srcOpening);
        if (!src)
            return;
        // sizeof counts the closing null, so 6 - 1 skips the five characters of the opening.
        const char* value = src + sizeof(srcOpening) - 1;
        const char* end = std::strchr(value, '"');
        if (!end)
            return;
        found(std::string(value, end));
        // Going on behind the value keeps a source from being found twice. In a set, "<particle"
        // also matches the root "<particle_set"; that match takes the first particle's src, and
        // the next match is then the second particle.
        at = std::strstr(value, tag);
    }
}
}

void addLinearFadeOutAnimation(AnimationSet<SceneNode>& set, float durationSeconds, float startAlpha,
                               float delaySeconds, int priority)
{
    ORB_CHECK(durationSeconds > 0.0);
    ORB_CHECK(delaySeconds >= 0.0);
    boost::intrusive_ptr<AnimationKeysFloat> keys = new AnimationKeysFloat;
    keys->setInterpolator(AnimationKeysInterpolatorLinear<float>::instance());
    keys->appendKey(startAlpha, 0.0f, false);
    // Without a delay this key would share time 0 with the first one.
    if (delaySeconds > 0.0f)
        keys->appendKey(startAlpha, delaySeconds, false);
    keys->appendKey(0.0f, durationSeconds, false);
    set.addAnimation(keys, std::uint32_t(priority), false, 0.0f, 1.0f, &SceneObject2dAlphaApplier::instance());
}

void scanParticleLayoutTextures(ResourcePack& pack, const std::string& layoutPath)
{
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(layoutPath.c_str());
    if (!text)
        return;
    scanSources(text.get(), "<texture", [&](const std::string& texture) { pack.addTexture(texture); });
}

void scanParticleSetTextures(ResourcePack& pack, const std::string& setPath)
{
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(setPath.c_str());
    if (!text)
        return;
    scanSources(text.get(), "<particle", [&](const std::string& src) {
        // A set may name its layouts relative to itself, so the path is resolved before the layout
        // is opened.
        const std::string layout = makeAbsoluteResourcePath(src.c_str(), setPath);
        scanParticleLayoutTextures(pack, layout);
        pack.addParticles(layout);
    });
}

void postGuiCallbackEvent(Gui::WidgetType widgetType, Fini::StateBase& state, Gui::CommonEvent kind)
{
    using namespace FsmEvents::Callbacks;
    const bool slider = widgetType == Gui::WT_Slider;
    switch (kind)
    {
    case Gui::CE_Click:
        if (slider)
            state.postEvent(GuiSliderClick());
        else if (widgetType == Gui::WT_Button)
            state.postEvent(GuiButtonClick());
        break;
    // A check box posts its press here, as a button click, when its value changes; CE_Click posts
    // nothing for it.
    case Gui::CE_ChangeValue:
        if (widgetType == Gui::WT_CheckBox)
            state.postEvent(GuiButtonClick());
        break;
    case Gui::CE_MouseEnter:
        if (slider)
            state.postEvent(GuiSliderMouseEnter());
        else
            state.postEvent(GuiButtonMouseEnter());
        break;
    case Gui::CE_MouseLeave:
        if (slider)
            state.postEvent(GuiSliderMouseLeave());
        else
            state.postEvent(GuiButtonMouseLeave());
        break;
    }
}
}
