/*
 * Finds where to click so that the section's own pick returns a given object. findPoint narrows
 * the search to the area under the object's meshes, then findPointWhere lays finer and finer grids
 * of points over that area and asks the pick at each point. HitGrid keeps the answers and chooses
 * the hit deepest among the others, so that a small shift of the click still meets the object. The
 * view lock is held from reading the meshes to the last pick, so they all see one view.
 */
#include "game/testing/player/point_finder.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"

#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/math/aabb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

namespace Player
{
namespace
{
using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreObject;

// Walks the node and, by recursion, its whole subtree, growing the box by each mesh's bounds
// placed with the node's world matrix. Nodes without a mesh add nothing; a box that is still
// invalid afterwards means no area to search.
void addMeshBoxes(SceneNode& node, Aabb& box)
{
    for (SceneNodeComponent* component : node.getComponents())
    {
        const MeshComponent* meshComponent = component->asMeshComponent();
        const MeshInst* inst = meshComponent ? meshComponent->getMeshInst() : nullptr;
        if (inst && inst->getMesh())
            box.addTransformedBox(node.getWorldMatrix(), inst->getMesh()->getBoundingBox());
    }
    for (SceneNode& child : node.getChildren())
        addMeshBoxes(child, box);
}

// Where the pick's rays can meet the object's current hit area at all: the
// section's points under its meshes' boxes. Empty when it has none.
SectionArea reachableArea(const Explore& section, const ExploreObject& object)
{
    const Gamecore::Sections::ExploreObjectState* state = object.getCurrentState();
    if (!state || !state->hasView())
        return {};
    Aabb box;
    addMeshBoxes(*state->getMaskRoot(), box);
    if (!box.isValid())
        return {};
    // The box is taken to be in section points already, so it is clamped to the section's size,
    // not to its place on the screen. A box from 10.4 to 20.2 gives left 9 and right 23; right is
    // excluded, so 22 is the last column tried.
    const Gamecore::Section::Rect& rect = section.getRect();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // A texel's worth beyond the box, for the rounding of the box's corners.
    return {std::clamp(static_cast<int>(std::floor(box.min_.x)) - 1, 0, width),
            std::clamp(static_cast<int>(std::floor(box.min_.y)) - 1, 0, height),
            std::clamp(static_cast<int>(std::ceil(box.max_.x)) + 2, 0, width),
            std::clamp(static_cast<int>(std::ceil(box.max_.y)) + 2, 0, height)};
}

// Which points of a regular grid over an area pick what is looked for.
class HitGrid
{
public:
    // Points sit in the middle of their cells, so coarse grids keep off the area's edges.
    HitGrid(const PointTest& picks, const SectionArea& area, int step)
        : area_(area), step_(step), offset_(step / 2), columns_(cellsAcross(area.right - area.left)),
          rows_(cellsAcross(area.bottom - area.top))
    {
        hits_.assign(std::size_t(columns_) * std::size_t(rows_), false);
        for (int row = 0; row < rows_; ++row)
            for (int column = 0; column < columns_; ++column)
            {
                const SectionPoint point = pointAt(column, row);
                if (picks(point))
                {
                    hits_[index(column, row)] = true;
                    ++hitCount_;
                }
            }
    }

    // The hit with the most hitting neighbours, the one nearest the hits'
    // middle among equals; none without hits.
    std::optional<SectionPoint> mostInteriorHit() const
    {
        // Leaving here also keeps the divisions below from dividing by zero.
        if (hitCount_ == 0)
            return std::nullopt;
        double middleColumn = 0.0;
        double middleRow = 0.0;
        forEachHit([&](int column, int row) {
            middleColumn += column;
            middleRow += row;
        });
        middleColumn /= static_cast<double>(hitCount_);
        middleRow /= static_cast<double>(hitCount_);

        // Starting at -1 lets a lone hit without neighbours win.
        int bestNeighbours = -1;
        double bestDistance = std::numeric_limits<double>::max();
        SectionPoint best;
        forEachHit([&](int column, int row) {
            const int neighbours = hittingNeighbours(column, row);
            const double distance =
                (column - middleColumn) * (column - middleColumn) + (row - middleRow) * (row - middleRow);
            if (neighbours > bestNeighbours || (neighbours == bestNeighbours && distance < bestDistance))
            {
                bestNeighbours = neighbours;
                bestDistance = distance;
                best = pointAt(column, row);
            }
        });
        return best;
    }

private:
    // Counts the points offset, offset + step and so on that stay below the length. For a length
    // of 20 and a step of 8 they are 4 and 12, and (20 - 4 + 7) / 8 gives 2; a length of 4 gives
    // none.
    int cellsAcross(int length) const { return std::max(0, (length - offset_ + step_ - 1) / step_); }

    template <class Function>
    void forEachHit(Function function) const
    {
        for (int row = 0; row < rows_; ++row)
            for (int column = 0; column < columns_; ++column)
                if (hits_[index(column, row)])
                    function(column, row);
    }

    int hittingNeighbours(int column, int row) const
    {
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx != 0 || dy != 0) && isHit(column + dx, row + dy))
                    ++count;
        return count;
    }

    bool isHit(int column, int row) const
    {
        // Places off the grid count as misses, so a hit on the grid's edge scores lower than one
        // surrounded by hits.
        return column >= 0 && row >= 0 && column < columns_ && row < rows_ && hits_[index(column, row)];
    }

    std::size_t index(int column, int row) const
    {
        return std::size_t(row) * std::size_t(columns_) + std::size_t(column);
    }

    SectionPoint pointAt(int column, int row) const
    {
        return {area_.left + offset_ + column * step_, area_.top + offset_ + row * step_};
    }

    SectionArea area_;
    int step_;
    int offset_;
    int columns_;
    int rows_;
    std::vector<bool> hits_;
    std::size_t hitCount_ = 0;
};
}

// The last grid, with a step of 1, asks every point of the area, so none is returned only when no
// point passes.
std::optional<SectionPoint> findPointWhere(const SectionArea& area, const PointTest& picks)
{
    // Coarse first; the finer grids only for objects too small to meet it.
    for (const int step : std::array{8, 2, 1})
        if (std::optional<SectionPoint> point = HitGrid(picks, area, step).mostInteriorHit())
            return point;
    return std::nullopt;
}

std::optional<SectionPoint> findPoint(const Explore& section, const ExploreObject& object)
{
    // One view throughout: the loader thread may not swap it between the picks.
    const std::lock_guard lock(section.getViewLock());
    return findPointWhere(reachableArea(section, object), [&](SectionPoint point) {
        // Comparing addresses makes another object lying on top of this one a miss.
        return section.pickObject(static_cast<unsigned>(point.x), static_cast<unsigned>(point.y)) == &object;
    });
}
}
