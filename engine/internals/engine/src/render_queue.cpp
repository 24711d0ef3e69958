/*
 * Collects drawables for a frame and draws their subsets by material. Registration files each
 * subset by its material core's queue kind, as an index into the entry list plus a subset number.
 * Rendering updates each entry for the view, then draws kinds 0, 1, 2 and 3 in that order, with
 * kind 2 sorted by depth. Neighbouring subsets that can share a draw are gathered into a run,
 * which is flushed before the core changes or finishes.
 */
#include "engine/internals/engine/render_queue.h"

#include "engine/internals/engine/drawable.h"
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_core.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/view.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace
{
MaterialCore* coreOf(const Material* material)
{
    return material != nullptr ? material->getCore() : nullptr;
}
}

void RenderQueue::registerRenderTarget(Drawable& component)
{
    const auto entry = static_cast<uint32_t>(entries_.size());
    // Added even if no subset has a usable material; the refs hold this index, so growth of the
    // list does not disturb them.
    entries_.push_back({&component, nullptr});
    const uint32_t subsets = component.getNumSubsets();
    for (uint32_t subset = 0; subset < subsets; ++subset)
    {
        MaterialInst* inst = component.getSubsetMaterial(subset);
        const Material* material = inst != nullptr ? inst->getMaterial() : nullptr;
        MaterialCore* core = coreOf(material);
        if (core == nullptr)
            continue;
        const SubsetRef ref{entry, subset};
        switch (core->getRenderQueueKind())
        {
        case 0:
            groupsKind0_[material].push_back(ref);
            break;
        case 1:
            groupsKind1_[material].push_back(ref);
            break;
        case 2:
            blended_.push_back(ref);
            break;
        case 3:
            groupsKind3_[material].push_back(ref);
            break;
        default:
            ORB_NOENTRY();
            break;
        }
    }
}

void RenderQueue::render(const View& view)
{
    // Done once per entry before drawing, so all subsets of a drawable use the same value for this
    // view.
    for (Entry& entry : entries_)
        entry.viewValue = entry.component->viewSpecificUpdate(view);
    renderGroups(groupsKind0_, view);
    renderGroups(groupsKind1_, view);
    renderBlended(view);
    renderGroups(groupsKind3_, view);
}

// Does not draw the subset at once: it joins the pending run, after flushing that run if the core
// differs or refuses to share. Callers must call flushRun() after their last subset.
void RenderQueue::renderSubset(MaterialCore& core, const SubsetRef& ref, const View& view)
{
    const Entry& entry = entries_[ref.entry];
    MaterialInst* inst = entry.component->getSubsetMaterial(ref.subset);
    const RenderParams params{
        &view, entry.component, ref.subset, inst != nullptr ? &inst->getParams() : nullptr, entry.viewValue, 0, 0};
    // New subsets are compared with the first of the run, not the latest, so all members are
    // matched against the same one.
    if (!run_.empty() && (runCore_ != &core || !core.canShareDraw(run_.front(), params)))
        flushRun();
    runCore_ = &core;
    run_.push_back(params);
}

void RenderQueue::flushRun()
{
    if (run_.size() == 1)
        runCore_->render(run_.front());
    else if (run_.size() > 1)
        runCore_->renderShared(run_);
    run_.clear();
}

void RenderQueue::renderGroups(const MaterialGroups& groups, const View& view)
{
    for (const auto& [material, refs] : groups)
    {
        MaterialCore* core = coreOf(material);
        if (refs.empty() || core == nullptr)
            continue;
        core->preProcess(view);
        for (const SubsetRef& ref : refs)
            renderSubset(*core, ref, view);
        // The run must be drawn before postProcess, or its last subsets would be drawn after the
        // core had finished.
        flushRun();
        core->postProcess(view);
    }
}

// Draws from the largest key to the smallest, so farther subsets come first and nearer ones blend
// over them. The key is depth along the view direction or squared distance from the camera: an
// offset of (3,4,0) gives 25 by distance.
void RenderQueue::renderBlended(const View& view)
{
    const Vector3& camera = view.getCameraPosition();
    const bool alongDirection = view.isDepthSorted();
    const Vector3& direction = view.getForwardAxis();
    sortKeys_.clear();
    for (uint32_t i = 0; i < blended_.size(); ++i)
    {
        const Vector3 offset = entries_[blended_[i].entry].component->getSortingWorldPivot() - camera;
        const float key = alongDirection ? Math::dot(direction, offset) : Math::dot(offset, offset);
        sortKeys_.emplace_back(i, key);
    }
    // A stable sort keeps subsets with equal keys in registration order, so their order does not
    // change between frames.
    std::stable_sort(sortKeys_.begin(), sortKeys_.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    MaterialCore* previous = nullptr;
    for (const auto& [index, key] : sortKeys_)
    {
        const SubsetRef& ref = blended_[index];
        MaterialInst* inst = entries_[ref.entry].component->getSubsetMaterial(ref.subset);
        MaterialCore* core = coreOf(inst != nullptr ? inst->getMaterial() : nullptr);
        if (core == nullptr)
            continue;
        // Depth order comes before grouping, so a core may be started and finished several times
        // in one pass.
        if (core != previous)
        {
            flushRun();
            if (previous != nullptr)
                previous->postProcess(view);
            core->preProcess(view);
            previous = core;
        }
        renderSubset(*core, ref, view);
    }
    flushRun();
    if (previous != nullptr)
        previous->postProcess(view);
}

void RenderQueue::clear()
{
    for (MaterialGroups* groups : {&groupsKind0_, &groupsKind1_, &groupsKind3_})
        for (auto& [material, refs] : *groups)
            refs.clear();
    blended_.clear();
    sortKeys_.clear();
    // The refs are indexes into this list, so it is emptied together with the groups and the
    // blended list.
    entries_.clear();
}
