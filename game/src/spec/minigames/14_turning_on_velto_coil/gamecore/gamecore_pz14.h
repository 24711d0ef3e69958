#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/14_turning_on_velto_coil/gamecore/gamecore_pz14_config.h"

#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/serializable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::TurningOnVeltoCoil
{
// The model's registration under "turning_on_velto_coil".
const PuzzleDescBase& registration();

// Which contacts carry power and how they are linked, and where each wire's
// plug stands. Power starts at the first contact and follows the links in
// the direction they are stored; solved when every contact that takes no
// plug carries power.
class Model : public PuzzleModel
{
public:
    struct ContactModel final : Serializable
    {
        void serialize(SerializeArchive& arc) override;

        bool powerOn_ = false;
        // Reached by the spread under way or last run.
        bool visited_ = false;
        // Ids, fixed links and plugged wires' alike, in the order added.
        std::vector<std::uint32_t> connections_;
    };

    struct WireModel final : Serializable
    {
        void serialize(SerializeArchive& arc) override;

        Vector3 position_{0.0f, 0.0f, 0.0f};
        // The id of the contact the plug sits in.
        std::optional<std::uint32_t> connection_;
    };

    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // Links every wire that has a skip contact between it and its parent;
    // plugs and power are the state's to update.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    bool fitsConfig() const override;

    // An index beyond the lists is a failed check that changes nothing and
    // answers zero or false.
    void setPowerOn(std::size_t contactIndex);
    bool isPowerOn(std::size_t contactIndex) const;
    std::size_t getConnectionsCount(std::size_t contactIndex) const;
    std::uint32_t getConnection(std::size_t contactIndex, std::size_t connectionIndex) const;
    void addConnection(std::size_t contactIndex, std::uint32_t id);
    // The first occurrence only.
    void removeConnection(std::size_t contactIndex, std::uint32_t id);
    void connectWire(std::size_t wireIndex, std::optional<std::uint32_t> id);
    std::optional<std::uint32_t> getWireConnection(std::size_t wireIndex) const;
    void setWirePosition(std::size_t wireIndex, const Vector3& position);
    Vector3 getWirePosition(std::size_t wireIndex) const;
    // Clears every contact's power but the source's, and every visit.
    void resetPower();
    // resetPower, then the spread from the source.
    void recomputePower();

    std::size_t getContactCount() const { return contactsModel_.size(); }
    std::size_t getWireCount() const { return wiresModel_.size(); }

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    bool hasContact(std::size_t contactIndex) const;
    bool hasWire(std::size_t wireIndex) const;

    Config config_;
    std::vector<ContactModel> contactsModel_;
    std::vector<WireModel> wiresModel_;
};
}
