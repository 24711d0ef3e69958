#pragma once

#include "game/src/fsm/dialog_result_handler.h"
#include "game/src/fsm/fsm_events.h"

#include "engine/internals/math/vector2.h"
#include "engine/externals/rs/resource_update_callback.h"

#include <memory>
#include <optional>
#include <string>

namespace Fini
{
class StateBase;
}
namespace Gui
{
class GuiManager;
}

namespace FsmStates
{
// A modal dialog on "dialogs/<name>/layout.gui": its prompt in the label
// "prompt", an optional picture in the image "picture", and the buttons
// "button_ok", "button_yes" and "button_no", whose click is the result. The
// state showing it owns it; the result handler hears the result when it is
// destroyed.
class DialogBase : public ResourceUpdateCallback
{
public:
    struct Parameters
    {
        // Names the layout's folder.
        std::string name;
        // Plain text or string-id references; the label's localizer reads it.
        std::string prompt;
        // A texture or animation-set name.
        std::optional<std::string> picture;
        std::optional<Vector2> pictureSize;
        std::optional<Vector2> picturePivot;
        std::shared_ptr<DialogResultHandler> resultHandler;
        // UTF-8 text put in place of each "%1" of the localized prompt; as
        // a value it is never read for string-id references.
        std::optional<std::string> promptValue;
    };

    static constexpr const char* sceneName = "scene_system_dialog";

    DialogBase(const Parameters& parameters, Fini::StateBase& owner);
    ~DialogBase() override;

    // The layout file was read again.
    void resourceChanged(const std::string& file) override;

    Gui::GuiManager& getGuiManager() const;
    const std::string& getName() const { return name_; }
    EDialogResult getResult() const { return result_; }

    void initPrompt();
    void initPicture();

    // What the owning states do with their frame and input events.
    void update(float dt);
    void render();
    void onMouseEvent(const FsmEvents::MouseEvent& event);
    void onKeyboardEvent(const FsmEvents::KeyboardEvent& event);

protected:
    // A button was clicked; the close request follows.
    virtual void onResult(EDialogResult result) = 0;
    virtual void requestClose() = 0;

private:
    void onButton(EDialogResult result);
    void registerButton(const char* id, EDialogResult result);
    std::string className() const;

    Fini::StateBase& owner_;
    std::string name_;
    std::string layoutPath_;
    std::string prompt_;
    std::optional<std::string> picture_;
    std::optional<Vector2> pictureSize_;
    std::optional<Vector2> picturePivot_;
    std::shared_ptr<DialogResultHandler> resultHandler_;
    std::optional<std::string> promptValue_;
    std::unique_ptr<Gui::GuiManager> guiManager_;
    EDialogResult result_ = DR_None;
};
}
