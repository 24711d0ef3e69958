/*
 * Runs a modal dialog on a GUI layout. The constructor loads the layout, ties the three buttons to
 * their results, then fills in the prompt and the picture. A click goes through onButton(), which
 * stores the result, tells the derived class and asks it to close; the stored result reaches the
 * handler only in the destructor. Frame and input events are passed on to the GUI manager, which
 * lives as long as the dialog.
 */
#include "game/src/fsm/dialog_base.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/renderable_resource.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/state_base.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace FsmStates
{
namespace
{
constexpr const char* promptId = "prompt";
constexpr const char* pictureId = "picture";

// Replaces each "%1" of the text with the value, converted from UTF-8. A text without the marker
// comes back unchanged.
std::wstring withValue(std::wstring text, const std::string& value)
{
    static const std::wstring marker = L"%1";
    const std::wstring shown = PhysFsExt::utf8ToWString(value.c_str());
    // The search goes on behind the inserted value, so a marker inside the value is left alone and
    // can't loop forever. With "Delete %1?" and the value "a%1", the match at 7 gives "Delete
    // a%1?" and the search resumes at 10.
    for (std::size_t at = text.find(marker); at != std::wstring::npos; at = text.find(marker, at + shown.size()))
        text.replace(at, marker.size(), shown);
    return text;
}

// Pictures load before the dialog shows: images take their size from them,
// and a dialog must not show half drawn.
class TexturesAtOnce
{
public:
    TexturesAtOnce() : textures_(TextureMan::instance())
    {
        if (!textures_)
            return;
        // The former mode is remembered rather than assumed, so guards can nest: an inner one
        // finds loading already synchronous and leaves it so, and the outer one restores the real
        // setting.
        async_ = textures_->isAsyncLoading();
        textures_->setAsyncLoading(false);
    }
    ~TexturesAtOnce()
    {
        if (textures_)
            textures_->setAsyncLoading(async_);
    }
    TexturesAtOnce(const TexturesAtOnce&) = delete;
    TexturesAtOnce& operator=(const TexturesAtOnce&) = delete;

private:
    TextureMan* textures_;
    bool async_ = false;
};
}

DialogBase::DialogBase(const Parameters& parameters, Fini::StateBase& owner)
    : owner_(owner), name_(parameters.name), layoutPath_("dialogs/" + parameters.name + "/layout.gui"),
      prompt_(parameters.prompt), picture_(parameters.picture), pictureSize_(parameters.pictureSize),
      picturePivot_(parameters.picturePivot), resultHandler_(parameters.resultHandler),
      promptValue_(parameters.promptValue)
{
    // Covers the layout's own textures as well; initPicture() has its own guard because
    // resourceChanged() also calls it outside the constructor.
    const TexturesAtOnce atOnce;
    guiManager_ = Gui::GuiManager::loadLayout(sceneName, layoutPath_);
    registerButton("button_ok", DR_Ok);
    registerButton("button_yes", DR_Yes);
    registerButton("button_no", DR_No);
    initPrompt();
    initPicture();
}

DialogBase::~DialogBase()
{
    // The handler is called while the layout still exists, and gets DR_None when no button was
    // clicked.
    if (resultHandler_)
        resultHandler_->handleResult(result_);
    guiManager_.reset();
}

void DialogBase::registerButton(const char* id, EDialogResult result)
{
    const auto click = [this, result] { onButton(result); };
    guiManager_->addWidgetEventCallback(CrcString(id), *new Gui::WidgetClickReaction<decltype(click)>(click), true);
}

void DialogBase::onButton(EDialogResult result)
{
    // Stored first, so that getResult() already answers correctly inside onResult() and
    // requestClose().
    result_ = result;
    onResult(result);
    requestClose();
}

Gui::GuiManager& DialogBase::getGuiManager() const
{
    ORB_CHECK(guiManager_);
    return *guiManager_;
}

std::string DialogBase::className() const
{
    return boost::core::demangle(typeid(owner_).name());
}

void DialogBase::initPrompt()
{
    Gui::Widget* widget = guiManager_->getRootWidget().findWidget(CrcString(promptId), false);
    if (!widget)
    {
        ORB_LOG_ERROR("%s: widget with id=\"%s\" not found!", className().c_str(), promptId);
        return;
    }
    auto* label = dynamic_cast<Gui::Label*>(widget);
    if (!label)
    {
        ORB_LOG_ERROR("%s: widget with id=\"%s\" is not a label!", className().c_str(), promptId);
        return;
    }
    if (!promptValue_)
    {
        label->setTextId(prompt_);
        return;
    }
    // The marker stands in the localized text, so localizing has to come before the replacement.
    label->setText(withValue(guiManager_->getLocalizer().localize(prompt_), *promptValue_));
}

void DialogBase::initPicture()
{
    // A dialog without a picture leaves before the search, so its layout may lack the image
    // without an error being logged.
    if (!picture_)
        return;
    Gui::Widget* widget = guiManager_->getRootWidget().findWidget(CrcString(pictureId), false);
    if (!widget)
    {
        ORB_LOG_ERROR("%s: widget with id=\"%s\" not found!", className().c_str(), pictureId);
        return;
    }
    auto* image = dynamic_cast<Gui::Image*>(widget);
    if (!image)
    {
        ORB_LOG_ERROR("%s: widget with id=\"%s\" is not an image!", className().c_str(), pictureId);
        return;
    }
    const TexturesAtOnce atOnce;
    if (const Gui::RenderableResourcePtr resource = Gui::RenderableResource::create(*picture_))
        resource->applyTo(*image);
    // Set after the resource is applied, so a given size wins over the texture's own. Fractions
    // are cut off: 120.9 becomes 120.
    if (pictureSize_)
    {
        image->setWidth(static_cast<int>(pictureSize_->x));
        image->setHeight(static_cast<int>(pictureSize_->y));
    }
    if (picturePivot_)
        image->setPivot(static_cast<int>(picturePivot_->x), static_cast<int>(picturePivot_->y));
}

void DialogBase::resourceChanged(const std::string& file)
{
    ORB_LOG_WARNING("%s: \"%s\" has changed, reiniting prompt and picture", className().c_str(), file.c_str());
    initPrompt();
    initPicture();
}

void DialogBase::update(float dt)
{
    guiManager_->update(dt);
}

void DialogBase::render()
{
    if (RenderSystem* renderSystem = RenderSystem::existingInstance())
        renderSystem->clear(2, 0, 1.0f, std::nullopt);
    if (SceneCamera* camera = guiManager_->getScene().getCamera())
        camera->render(1.0f);
}

void DialogBase::onMouseEvent(const FsmEvents::MouseEvent& event)
{
    guiManager_->onMouseEvent(event.kind, event.x, event.y, 0);
}

void DialogBase::onKeyboardEvent(const FsmEvents::KeyboardEvent& event)
{
    guiManager_->onKeyEvent(event.kind, event.key);
}
}
