#pragma once

#include "game/src/gamecore/tutorial.h"
#include "engine/internals/serialize/serializable.h"

#include <cstdint>
#include <memory>

namespace Gamecore
{
// The game's part of the journal record; the product's journal adds its own
// fields through serializeDerived.
class JournalBase : public Serializable
{
public:
    JournalBase();
    JournalBase(const JournalBase&) = delete;
    JournalBase& operator=(const JournalBase&) = delete;
    virtual ~JournalBase();

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Whether the HUD is asked for the journal-update effect, and how many
    // new goals wait for their announcement; a journal without goals has
    // neither.
    virtual bool isUpdateVfxRequested() const { return false; }
    virtual std::uint32_t getNewGoalCount() const { return 0; }

    Tutorial& getTutorial() { return *tutorial_; }
    const Tutorial& getTutorial() const { return *tutorial_; }

    void serialize(SerializeArchive& arc) override;

protected:
    virtual void serializeDerived(SerializeArchive& arc);

private:
    bool enabled_ = false;
    std::unique_ptr<Tutorial> tutorial_;
};
}
