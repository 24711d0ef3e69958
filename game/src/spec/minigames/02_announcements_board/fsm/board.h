#pragma once

#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstddef>
#include <optional>
#include <vector>

class Scene2d;
class SceneObject2d;
namespace Gamecore::Puzzles::AnnouncementsBoard
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::AnnouncementsBoard
{
// The notice board's objects in the section's scene and the point tests
// that decide which papers are held and which magnets are busy. An object
// covers a point when the point lies on an opaque pixel of its picture as
// placed and turned.
class Board
{
public:
    struct PaperView
    {
        // Being turned.
        bool active = false;
        SceneObject2d* paper = nullptr;
        // The paper's faint copy at its final angle, shown by the hint.
        SceneObject2d* ghost = nullptr;
        std::vector<SceneObject2d*> thumbtacks;
        bool isStatic = false;
        // Shown at, radians.
        float angle = 0.0f;
        // Last known to leave every thumbtack free.
        float safeAngle = 0.0f;
    };

    struct MagnetView
    {
        // Being dragged.
        bool active = false;
        SceneObject2d* magnet = nullptr;
    };

    // Builds the objects in the scene from the model and its configuration.
    Board(Scene2d& scene, Gamecore::Puzzles::AnnouncementsBoard::Model& model);

    // Into -pi..pi by one turn at most.
    static float wrappedOnce(float angle);

    // absolute: the model angle becomes value; else value is added and the
    // sum wrapped once into -pi..pi.
    void setPaperAngle(std::size_t paperIndex, float value, bool absolute);
    // Shows the paper at its model angle plus offset; the model stays.
    void rotatePaper(std::size_t paperIndex, float offset);
    void setPaperSafeAngle(std::size_t paperIndex, float angle);
    bool isPaperActive(std::size_t paperIndex) const;
    void setPaperActive(std::size_t paperIndex, bool active);
    void setMagnetActive(std::size_t magnetIndex, bool active);
    // At the magnet's configured depth.
    void setMagnetPosition(std::size_t magnetIndex, float x, float y);
    void showGhost(std::size_t paperIndex, bool shown);

    // Whether the paper covers a thumbtack of an earlier paper.
    bool checkIntersectionsWithThumbtacks(std::size_t paperIndex) const;
    // Whether the paper covers the place of a magnet not being dragged.
    bool isPaperUnderMagnet(std::size_t paperIndex) const;
    // On the board, clear of every thumbtack and every other magnet.
    bool checkMagnetPosition(std::size_t magnetIndex, float x, float y) const;
    // Whether a paper that can be turned lies under the magnet at the point,
    // looking past the magnet itself.
    bool isMagnetOverPaper(std::size_t magnetIndex, float x, float y) const;
    void updatePapersFixed();
    void updateMagnetsBusy();
    // Loose papers a fixed step toward hanging straight, stopped by thumbtacks.
    void swingLoosePapers();

    // A paper that can be turned, or none.
    std::optional<std::size_t> findPaperByObject(const SceneObject2d* object) const;
    std::optional<std::size_t> findMagnetByObject(const SceneObject2d* object) const;

    std::size_t getPaperCount() const { return papers_.size(); }
    std::size_t getMagnetCount() const { return magnets_.size(); }
    const PaperView* paperView(std::size_t paperIndex) const;
    const MagnetView* magnetView(std::size_t magnetIndex) const;

    // Cleared whenever a paper is shown turned away from its model angle.
    bool wrongCombinationShown_ = false;

private:
    bool covers(const SceneObject2d& object, const SceneObject2d& point) const;

    Scene2d& scene_;
    Gamecore::Puzzles::AnnouncementsBoard::Model& model_;
    std::vector<PaperView> papers_;
    std::vector<MagnetView> magnets_;
    // Where magnets may lie; without it the whole board takes them.
    SceneObject2d* boardMask_ = nullptr;
    SceneObject2d* particleNode_ = nullptr;
};
}
