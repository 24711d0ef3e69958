/*
 * Shows one queued message box for as long as the state lives. The constructor copies the first
 * message, builds the dialog, locks the HUD's input and hides the cursor item; the destructor
 * undoes the last two. Update, drawing and input are passed on to the dialog. When the dialog
 * wants to close it posts EventClose, whose reaction runs the script, takes the message off the
 * queue if that is still due, and moves on to the next box or to IngameDialogClosed.
 */
#include "game/src/fsm/location/ingame_dialog_open.h"

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/ingame_dialog_closed.h"
#include "game/src/fsm/message_box_picture_centre.h"
#include "game/src/helpers/confirmation_dialog_result_handler.h"
#include "game/src/localization/string_base.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/script_context.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<IngameDialogOpen> ingameDialogOpenRegistration;

class IngameDialog final : public DialogBase
{
public:
    IngameDialog(const Parameters& parameters, IngameDialogOpen& owner, Gamecore::Model& model)
        : DialogBase(parameters, owner), owner_(owner), model_(model)
    {
    }

private:
    // Scripts read the answer.
    void onResult(EDialogResult result) override { model_.setLastDialogAnswer(result); }
    // The dialog belongs to the state, so it asks its owner by event instead of ending itself.
    void requestClose() override { owner_.postEvent(IngameDialogOpen::EventClose()); }

    // Both references stay valid because the owner holds this dialog and destroys it in its own
    // destructor.
    IngameDialogOpen& owner_;
    Gamecore::Model& model_;
};

// Scripts queue a string id; the skip question arrives as its text already.
std::string promptOf(const Gamecore::MessageBoxData& message)
{
    StringBase* strings = StringBase::instance();
    const CrcString id(message.getTextId());
    // Text that is no known id is shown as it stands, and so is every text while there is no
    // string base.
    return strings && strings->hasString(id) ? strings->getString(id) : message.getTextId();
}

DialogBase::Parameters parametersOf(const Gamecore::MessageBoxData& message, Fini::Fsm& fsm)
{
    // Filled by position, so the values must keep the order of the fields in
    // DialogBase::Parameters.
    DialogBase::Parameters parameters{
        message.getKind(),         promptOf(message), message.getPicture(), message.getPictureSize(),
        message.getPicturePivot(), nullptr,           std::nullopt};
    // The box asking whether to skip the mini-game.
    if (message.isAnsweredByHandler())
    {
        using SkipConfirmation = Helpers::ConfirmationDialogResultHandler<GameEvents::SkipMinigame>;
        parameters.resultHandler = std::make_shared<SkipConfirmation>(fsm);
    }
    return parameters;
}

// An auto-sized widget is measured by getWidth, any other by its width field.
int effectiveWidth(const Gui::Widget& widget)
{
    return widget.isAutoWidth() ? widget.getWidth() : widget.getWidthField();
}

int effectiveHeight(const Gui::Widget& widget)
{
    return widget.isAutoHeight() ? widget.getHeight() : widget.getHeightField();
}
}

// Needs a queue that is not empty; both transitions into this state check the message count first.
// message_ is a copy, so it outlasts the pop below. It is read through model_, which therefore has
// to be declared before it.
IngameDialogOpen::IngameDialogOpen() : model_(ancestor<Location>().getModel()), message_(model_.getFirstMessage())
{
    dialog_ = std::make_unique<IngameDialog>(parametersOf(message_, getFsm()), *this, model_);
    // Such a message leaves the queue now, and the reaction to EventClose must not pop a second
    // time.
    if (message_.isRemovedOnOpen())
        model_.popMessage();
    postEvent(HudEvents::LockInput::lock());
    postEvent(FsmEvents::CursorItemVisible(false));
    publishPictureCentre();
    postEvent(FsmEvents::Callbacks::PopupDialogOpened(FsmEvents::Callbacks::PopupDialogOpened::IngameDialog,
                                                      dialog_->getName()));
}

IngameDialogOpen::~IngameDialogOpen()
{
    postEvent(HudEvents::LockInput::release());
    postEvent(FsmEvents::CursorItemVisible(true));
    // The dialog refers back to this state, so it goes while the state's members still exist.
    dialog_.reset();
}

void IngameDialogOpen::publishPictureCentre() const
{
    const Gui::Widget* found = dialog_->getGuiManager().getRootWidget().findWidget(CrcString("picture"), false);
    const auto* picture = dynamic_cast<const Gui::Image*>(found);
    // A box without a picture leaves the centre published earlier as it was.
    if (!picture)
        return;
    float x = 0.0f;
    float y = 0.0f;
    // Positions are relative to the parent, so they are added up to the root.
    for (const Gui::Widget* widget = picture; widget; widget = widget->getParent())
    {
        x += static_cast<float>(widget->getX());
        y += static_cast<float>(widget->getY());
    }
    // With the root at x 100, the picture at x 200, a width of 300 and a pivot of 0, the centre is
    // 100 + 200 + 150 = 450.
    x += static_cast<float>(effectiveWidth(*picture)) / 2.0f - static_cast<float>(picture->getPivotX());
    y += static_cast<float>(effectiveHeight(*picture)) / 2.0f - static_cast<float>(picture->getPivotY());
    MessageBoxPictureCentre::set(Vector3(x, y, 0.0f));
}

void IngameDialogOpen::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<IngameDialogOpen, FsmEvents::Update, FsmEvents::Render, FsmEvents::UpdateCursor,
                       FsmEvents::MouseEvent, FsmEvents::KeyboardEvent, GameEvents::IsIngameDialogOpen,
                       GameplayEvents::QueryExitCurrentSection, EventClose>(desc);
}

Fini::Result IngameDialogOpen::react(const FsmEvents::Update& event)
{
    dialog_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result IngameDialogOpen::react(const FsmEvents::Render&)
{
    dialog_->render();
    return Fini::Result::unhandled();
}

Fini::Result IngameDialogOpen::react(const FsmEvents::UpdateCursor& event)
{
    *event.cursor = CrcString("idle");
    return Fini::Result::handled();
}

Fini::Result IngameDialogOpen::react(const FsmEvents::MouseEvent& event)
{
    dialog_->onMouseEvent(event);
    return Fini::Result::handled();
}

Fini::Result IngameDialogOpen::react(const FsmEvents::KeyboardEvent& event)
{
    dialog_->onKeyboardEvent(event);
    return Fini::Result::handled();
}

Fini::Result IngameDialogOpen::react(const GameEvents::IsIngameDialogOpen& event)
{
    *event.answer = true;
    return Fini::Result::handled();
}

Fini::Result IngameDialogOpen::react(const GameplayEvents::QueryExitCurrentSection&)
{
    // The section may not be left while the box shows.
    return Fini::Result::handled();
}

Fini::Result IngameDialogOpen::react(const EventClose&)
{
    // The script runs before the count below is read, so a box it has queued by then is shown
    // next.
    if (const std::optional<std::string>& script = message_.getScript())
        model_.getScriptContext().executeLuaScriptReference(*script);
    if (!message_.isRemovedOnOpen())
        model_.popMessage();
    // With two boxes that are popped on closing, the first close leaves a count of 1 and enters
    // this state again; the second leaves 0 and ends in IngameDialogClosed.
    if (model_.getMessageCount() > 0)
        return transit<IngameDialogOpen>();
    return transit<IngameDialogClosed>();
}
}
