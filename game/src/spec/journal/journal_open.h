#pragma once

#include "game/src/fsm/fsm_journal_open_base.h"
#include "game/src/spec/journal/journal.h"
#include "game/src/spec/journal/journal_tutorial_stage.h"

#include "fini/ex/state_impl.h"

#include <optional>

namespace Gamecore
{
class Journal;
class Tutorial;
}

namespace FsmStates
{
// The open book: its bookmarks turn to the other modes, every mouse event
// over it stays here, the journal's cursors show over its widgets, and the
// journal tutorial's stages follow one another, one pop-up at a time.
class JournalOpen : public Fini::Ex::State<Journal, JournalOpen, 0, JournalOpenBase>
{
public:
    static constexpr const char* idleCursor = "idle_journal";
    static constexpr const char* interactCursor = "interact_journal";
    static constexpr const char* holdingCursor = "holding_journal";

    JournalOpen();
    ~JournalOpen() override;

    static void declare(Fini::StateDesc& desc);

    const std::optional<JournalTutorialStage>& getActiveTutorialStage() const { return activeTutorialStage_; }
    // Finishes the stage shown, shows the given one (or none) and tells the
    // pop-ups.
    void setTutorialStage(std::optional<JournalTutorialStage> stage);

    using JournalOpenBase::react;
    Fini::Result react(const FsmEvents::Update& event);

protected:
    void onAttachGuiCallbacks() override;
    void onDetachGuiCallbacks() override;
    bool postMouseEvent(const FsmEvents::MouseEvent&) override { return true; }
    bool updateSpecificCursor(const FsmEvents::UpdateCursor& event) override;
    // The stage shown is done with: it is not shown again.
    void beforeClose() override;

private:
    // Once the player closed the stage's pop-up and no switch runs.
    void advanceTutorial();

    Journal& journal_;
    Gamecore::Journal& model_;
    Gamecore::Tutorial& tutorial_;
    bool callbacksAttached_ = false;
    std::optional<JournalTutorialStage> activeTutorialStage_;
};
}
