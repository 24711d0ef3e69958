#pragma once

struct JournalConfig;

namespace Fini
{
class Event;
}

namespace Gamecore
{
class SpecModel;
}

namespace FsmStates
{
// What a journal mode screen needs of the journal that owns it.
class JournalModeHost
{
public:
    virtual ~JournalModeHost() = default;

    // Asked once, when a screen is built.
    virtual Gamecore::SpecModel& getModeModel() const = 0;
    virtual const JournalConfig& getModeJournalConfig() const = 0;
    // While the book shows, pages are built with their pictures loaded at once.
    virtual bool isShown() const = 0;
    // Dispatches the event through the state machine before returning.
    virtual void processModeEvent(const Fini::Event& event) = 0;
};
}
