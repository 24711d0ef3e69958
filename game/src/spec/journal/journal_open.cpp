/*
 * Runs the open book: construction wires the bookmarks and starts the first unfinished tutorial
 * stage, and destruction removes the callbacks. Bookmark clicks and hovers are posted as events
 * instead of changing the journal directly. Each update checks whether the tutorial can move on.
 * The active stage ties these paths together: setTutorialStage replaces it, advanceTutorial reads
 * it and beforeClose finishes it in the model.
 */
#include "game/src/spec/journal/journal_open.h"

#include "game/src/gamecore/tutorial.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/journal_tutorial_steps.h"
#include "game/src/spec/journal/journal_widget_reactions.h"
#include "game/src/spec/journal/modes/journal_mode.h"

#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/vector2.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<JournalOpen> journalOpenRegistration;

const CrcString closeButtonId(JournalOpenBase::closeButton);
}

JournalOpen::JournalOpen()
    : journal_(ancestor<Journal>()), model_(journal_.getJournalModel()), tutorial_(model_.getTutorial())
{
    journal_.setShown(true);
    onAttachGuiCallbacks();
    if (!tutorial_.isEnabled() || !journal_.isMapModeAvailable())
        return;
    // Finished stages are skipped: with stage 0 finished and stage 1 not, the book opens on stage
    // 1.
    for (int stage = 0; stage <= JT_Last; ++stage)
        if (!model_.isTutorialFinished(JournalTutorialStage(stage)))
        {
            setTutorialStage(JournalTutorialStage(stage));
            return;
        }
}

JournalOpen::~JournalOpen()
{
    onDetachGuiCallbacks();
}

void JournalOpen::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<JournalOpen, FsmEvents::Update>(desc);
}

void JournalOpen::onAttachGuiCallbacks()
{
    ORB_CHECK(!callbacksAttached_);
    callbacksAttached_ = true;
    for (Gui::GuiManager& gui : journal_.getGuiManagers())
    {
        for (const char* id : Journal::bookmarkIds)
            JournalWidgetReactions::onMouseEnter(gui, CrcString(id),
                                                 [this] { postEvent(JournalEvents::Callbacks::BookmarkMouseEnter()); });
        for (const char* id : Journal::bookmarkIds)
            JournalWidgetReactions::onMouseLeave(gui, CrcString(id),
                                                 [this] { postEvent(JournalEvents::Callbacks::BookmarkMouseLeave()); });
        for (JournalModeType mode : Journal::modeOrder)
        {
            // Captured by value below, since the callback outlives this loop pass. The mode also
            // indexes bookmarkIds, so the enum values must match that array's order.
            const JournalEvents::SwitchMode request(mode, false, false);
            JournalWidgetReactions::onClick(gui, CrcString(Journal::bookmarkIds[mode]),
                                            [this, request] { postEvent(request); });
        }
    }
}

// Removal goes by widget id over the same managers and bookmarks that attaching used. Clearing the
// flag lets a later attach pass its check.
void JournalOpen::onDetachGuiCallbacks()
{
    callbacksAttached_ = false;
    for (Gui::GuiManager& gui : journal_.getGuiManagers())
        for (const char* id : Journal::bookmarkIds)
            gui.removeWidgetEventCallbacks(CrcString(id));
}

void JournalOpen::setTutorialStage(std::optional<JournalTutorialStage> stage)
{
    if (activeTutorialStage_)
    {
        // The new stage must differ from the active one, because the old one is reported closed
        // before the new one is shown.
        ORB_CHECK(stage != activeTutorialStage_);
        model_.onCloseTutorial(*activeTutorialStage_);
    }
    activeTutorialStage_ = stage;
    if (activeTutorialStage_)
    {
        const JournalTutorialStep& step = journalTutorialSteps[*activeTutorialStage_];
        // The position is picked once, for the mode current when the stage starts; positions must
        // follow the order of the mode values.
        const std::array<float, 2>& position = step.positions[journal_.getCurrentModeType()];
        std::optional<Vector2> from;
        if (step.from)
            from = Vector2((*step.from)[0], (*step.from)[1]);
        tutorial_.activate(std::uint32_t(position[0]), std::uint32_t(position[1]), CrcString(step.textId), std::nullopt,
                           from, false);
    }
    // Posted for an empty stage too, so the pop-ups also learn that the tutorial has ended.
    postEvent(GameplayEvents::RefreshTutorial());
}

void JournalOpen::advanceTutorial()
{
    // A pop-up that is still active holds the tutorial on its present stage.
    if (!tutorial_.isEnabled() || tutorial_.getActive() || !activeTutorialStage_)
        return;
    int enabled = 0;
    for (JournalModeType type : Journal::modeOrder)
        enabled += journal_.getMode(type)->isEnabled() ? 1 : 0;
    // Exactly one enabled screen means no switch is running. With two enabled during a switch, the
    // stage waits and a later update tries again.
    if (enabled != 1)
        return;
    // After JT_Last the stage becomes empty, which makes the first test above return on later
    // updates.
    if (*activeTutorialStage_ < JT_Last)
        setTutorialStage(JournalTutorialStage(*activeTutorialStage_ + 1));
    else
        setTutorialStage(std::nullopt);
}

Fini::Result JournalOpen::react(const FsmEvents::Update&)
{
    advanceTutorial();
    // Unhandled, so that advancing the tutorial does not count as consuming the update.
    return Fini::Result::unhandled();
}

bool JournalOpen::updateSpecificCursor(const FsmEvents::UpdateCursor& event)
{
    for (Gui::GuiManager& gui : journal_.getGuiManagers())
    {
        if (gui.isMouseOverWidget(event.x, event.y))
        {
            const Gui::Widget* widget = gui.getRootWidget().pickWidget(event.x, event.y, false);
            ORB_CHECK(widget);
            // A null widget gives the holding cursor, as does any widget other than the close
            // button.
            const bool close = widget && widget->getId() == closeButtonId;
            *event.cursor = CrcString(close ? interactCursor : holdingCursor);
            return true;
        }
        // Reached only when the pointer is over no widget of this manager; if it still takes the
        // move, the idle cursor shows.
        if (gui.onMouseEvent(FsmEvents::MouseEvent::Move, event.x, event.y, 0))
        {
            *event.cursor = CrcString(idleCursor);
            return true;
        }
    }
    return false;
}

void JournalOpen::beforeClose()
{
    // Only the model is told: the stage field stays set and no RefreshTutorial is posted.
    if (activeTutorialStage_)
        model_.onCloseTutorial(*activeTutorialStage_);
}
}
