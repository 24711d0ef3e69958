#pragma once

#include "gamecore/tutorial.h"
#include "serialize/serializable.h"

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

    // Until the product's journal keeps its goals: the flag asking the HUD
    // for the update effect and the count of new goals waiting for their
    // announcement. Not saved.
    bool isUpdateEffectPending() const { return updateEffectPending_; }
    void setUpdateEffectPending(bool pending) { updateEffectPending_ = pending; }
    std::uint32_t getQueuedNewGoalCount() const { return queuedNewGoalCount_; }
    void setQueuedNewGoalCount(std::uint32_t count) { queuedNewGoalCount_ = count; }

    Tutorial& getTutorial() { return *tutorial_; }
    const Tutorial& getTutorial() const { return *tutorial_; }

    void serialize(SerializeArchive& arc) override;

protected:
    virtual void serializeDerived(SerializeArchive& arc);

private:
    bool enabled_ = false;
    bool updateEffectPending_ = false;
    std::uint32_t queuedNewGoalCount_ = 0;
    std::unique_ptr<Tutorial> tutorial_;
};
}
