#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::AnnouncementsBoard
{
// The notice board's papers in their order (a paper's thumbtacks stand in
// the way of the papers after it), its magnets, the place and font of the
// magnet hint and how close a paper's angle must come to its final one.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz02_announcements_board";

    struct ThumbtackDesc
    {
        std::string texture;
        Vector3 position;
        Vector2 pivot;
    };

    struct PaperDesc
    {
        std::string texture;
        // Where the pivot lies on the board; the paper turns about it.
        Vector3 position;
        Vector2 pivot;
        // Neither clicked nor turned, and always held.
        bool isStatic = false;
        float finalAngle = 0.0f;
        std::optional<float> startAngle;
        std::optional<bool> fixedAtStart;
        std::vector<ThumbtackDesc> thumbtacks;
    };

    struct MagnetDesc
    {
        std::string texture;
        // Where a reset puts the magnet.
        Vector3 position;
        Vector2 pivot;
        // Where a skip puts it to hold a paper; none: a skip puts it back
        // at its start.
        std::optional<Vector3> finalPosition;
        float angleDegrees = 0.0f;
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    std::size_t getPaperCount() const { return papers_.size(); }
    std::size_t getMagnetCount() const { return magnets_.size(); }

    // By index; an index beyond the list is a failed check answering an empty value.
    std::string getPaperTexture(std::size_t paperIndex) const;
    Vector3 getPaperPosition(std::size_t paperIndex) const;
    Vector2 getPaperPivot(std::size_t paperIndex) const;
    bool isStaticPosition(std::size_t paperIndex) const;
    float getPaperFinalAngle(std::size_t paperIndex) const;
    std::optional<float> getPaperStartAngle(std::size_t paperIndex) const;
    std::optional<bool> isPaperFixed(std::size_t paperIndex) const;
    std::size_t getPaperThumbtacksQuantity(std::size_t paperIndex) const;
    std::string getPaperThumbtackTextureName(std::size_t paperIndex, std::size_t thumbtackIndex) const;
    Vector3 getPaperThumbtackPosition(std::size_t paperIndex, std::size_t thumbtackIndex) const;
    Vector2 getPaperThumbtackPivot(std::size_t paperIndex, std::size_t thumbtackIndex) const;
    std::string getMagnetTextureName(std::size_t magnetIndex) const;
    Vector3 getMagnetPosition(std::size_t magnetIndex) const;
    Vector2 getMagnetPivot(std::size_t magnetIndex) const;
    float getMagnetAngle(std::size_t magnetIndex) const;
    std::optional<Vector3> getMagnetFinalPosition(std::size_t magnetIndex) const;

    std::string magnetHintFont_;
    Vector3 magnetHintPosition_;
    // Radians.
    float angleThreshold_ = 0.0f;

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    const PaperDesc* paper(std::size_t paperIndex) const;
    const ThumbtackDesc* thumbtack(std::size_t paperIndex, std::size_t thumbtackIndex) const;
    const MagnetDesc* magnet(std::size_t magnetIndex) const;

    std::vector<PaperDesc> papers_;
    std::vector<MagnetDesc> magnets_;
};
}
