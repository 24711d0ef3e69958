#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/02_announcements_board/gamecore/gamecore_pz02_config.h"

#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/serializable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::AnnouncementsBoard
{
// The model's registration under "announcements_board".
const PuzzleDescBase& registration();

// The papers' angles and whether each is held, the magnets' places and
// whether a paper lies under each, and which first-time texts were shown.
// Solved when every paper shows its final angle (either way round), is held,
// and a magnet is left over.
class Model : public PuzzleModel
{
public:
    struct Paper final : Serializable
    {
        void serialize(SerializeArchive& arc) override;
        // Radians.
        float angle = 0.0f;
        // Held by a magnet or static.
        bool fixed = false;
    };

    struct Magnet final : Serializable
    {
        void serialize(SerializeArchive& arc) override;
        // A paper lies under it.
        bool busy = false;
        Vector3 position;
    };

    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return arePapersInPlace() && hasFreeMagnet(); }
    bool isSkipAllowed() const override { return true; }
    // The solved board: papers at their final angles, held by the magnets
    // with a final place; the other magnets lie at their start, free.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    bool fitsConfig() const override;

    bool arePapersInPlace() const;
    bool hasFreeMagnet() const;

    // By index; an index beyond the list is a failed check that changes
    // nothing and answers zero or false.
    float getPaperAngle(std::size_t paperIndex) const;
    void setPaperAngle(std::size_t paperIndex, float angle);
    bool isPaperFixed(std::size_t paperIndex) const;
    void setPaperFixed(std::size_t paperIndex, bool fixed);
    Vector3 getMagnetPosition(std::size_t magnetIndex) const;
    // The magnet keeps its depth.
    void setMagnetPosition(std::size_t magnetIndex, float x, float y);
    bool isMagnetBusy(std::size_t magnetIndex) const;
    void setMagnetBusy(std::size_t magnetIndex, bool busy);

    bool firstMagnetPickUpShown_ = false;
    bool firstPaperFallShown_ = false;
    bool firstEnterShown_ = false;

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    const Paper* paper(std::size_t paperIndex) const;
    const Magnet* magnet(std::size_t magnetIndex) const;

    Config config_;
    std::vector<Paper> papers_;
    std::vector<Magnet> magnets_;
};
}
