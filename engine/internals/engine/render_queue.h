#pragma once

#include "engine/internals/engine/material_core.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class Drawable;
class Material;
class View;
struct Matrix44;

// What one camera view draws in a frame. Subsets are split by the render-queue
// kind of their material: kinds 0 and 1 are drawn grouped by material (0
// first), the alpha-blended kind 2 from far to near, and kind 3 grouped after
// everything else. A material is set up once per group, and subsets drawn
// one after another that their material can draw together share one draw.
class RenderQueue
{
public:
    void registerRenderTarget(Drawable& component);
    void render(const View& view);
    // Empties every group; the materials stay as keys with empty lists.
    void clear();

    std::size_t getEntryCount() const { return entries_.size(); }

private:
    struct Entry
    {
        Drawable* component;
        const Matrix44* viewValue;
    };
    struct SubsetRef
    {
        uint32_t entry;
        uint32_t subset;
    };
    using MaterialGroups = std::map<const Material*, std::vector<SubsetRef>>;

    void renderGroups(const MaterialGroups& groups, const View& view);
    void renderBlended(const View& view);
    // Adds the subset to the run of subsets drawn together, drawing the run
    // first when the subset cannot join it.
    void renderSubset(MaterialCore& core, const SubsetRef& ref, const View& view);
    void flushRun();

    std::vector<Entry> entries_;
    MaterialGroups groupsKind0_;
    std::vector<SubsetRef> blended_;
    std::vector<std::pair<uint32_t, float>> sortKeys_;
    MaterialGroups groupsKind1_;
    MaterialGroups groupsKind3_;
    MaterialCore* runCore_ = nullptr;
    std::vector<RenderParams> run_;
};
