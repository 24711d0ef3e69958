#pragma once

#include "game/src/gamecore/model.h"
#include "game/src/spec/gamecore/velto_message.h"
#include "game/src/spec/journal/gamecore/journal.h"

#include <deque>
#include <memory>
#include <string>

namespace Gamecore
{
class Ether;
class EtherHob;

// The product's model: its locations know their journal maps, and it adds
// the ether world (the symbol hunt and the drifting round), two game-wide switches and Velto's waiting messages,
// oldest first. The ether steps with the model and is saved with it.
class SpecModel : public Model
{
public:
    SpecModel(std::string rootPath, int edition);
    ~SpecModel() override;

    // The journal the product's model builds, under its own type.
    Journal& getJournal() const { return static_cast<Journal&>(Model::getJournal()); }
    Ether& getEther() const { return *ether_; }
    EtherHob& getEtherHob() const { return *etherHob_; }
    DriftingHintTarget* getDriftingHintTarget() override;

    bool isHudSidesEnabled() const { return hudSidesEnabled_; }
    void setHudSidesEnabled(bool enabled) { hudSidesEnabled_ = enabled; }
    bool isHintBottleInterference() const { return hintBottleInterference_; }
    void setHintBottleInterference(bool interference) { hintBottleInterference_ = interference; }

    // Scripts append; the HUD reads the front and pops it once it is read.
    std::deque<VeltoMessage>& getVeltoMessages() { return veltoMessages_; }
    bool hasVeltoMessages() const { return !veltoMessages_.empty(); }

    // After the base's record.
    void serialize(SerializeArchive& arc) override;

protected:
    void onUpdate(float dt) override;

private:
    std::unique_ptr<Ether> ether_;
    std::unique_ptr<EtherHob> etherHob_;
    bool hudSidesEnabled_ = false;
    bool hintBottleInterference_ = false;
    std::deque<VeltoMessage> veltoMessages_;
};
}
