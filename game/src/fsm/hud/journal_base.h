#pragma once

#include "game/src/fsm/hud/section_base.h"

#include "fini/ex/abstract_state.h"

#include <memory>

namespace FsmStates::HudStates
{
// The journal button: a click asks the gameplay to open or close the journal
// screen. The section remembers whether the screen is open, following the
// screen's own notifications, so that the next click does the opposite.
class JournalBase : public Fini::Ex::AbstractState<JournalBase, SectionBase>
{
public:
    static constexpr const char* buttonName = "button_journal";

    bool isJournalOpen() const { return journalOpen_; }
    // byClick: the button was clicked; otherwise the screen told its change.
    void setJournalOpen(bool open, bool byClick);

    virtual void onJournalButtonMouseEnter() {}
    virtual void onJournalButtonMouseLeave() {}

protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
    // None in the base: the button shows and hides at once.
    virtual std::unique_ptr<Gamecore::ReversibleAnimation> createHider();
    virtual void onJournalOpenChanged(bool byClick) {}

private:
    bool journalOpen_ = false;
};
}
