/*
 * Base for drawable scene components: it takes the world matrix and sorting position from the
 * owning node, combines opacities and keeps two weighted light lists. update empties the lists, so
 * they have to be filled and sorted with sortLights again after it.
 */
#include "engine/internals/engine/renderable_component.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <algorithm>

namespace
{
constexpr size_t kReservedLights = 3;
} // namespace

// Each part is clamped before the two are multiplied: 0.5 * 0.8 gives 0.4, and a scene drawn at
// 0.5 makes it 0.2. A detached component uses its own part alone.
float RenderableComponent::getFinalOpacity() const
{
    const float own = clampUnit(opacityFactor_ * opacity_);
    const SceneNode* owner = getParent();
    return owner ? own * clampUnit(owner->getScene().getDrawOpacity()) : own;
}

RenderableComponent::RenderableComponent()
{
    lightsA_.reserve(kReservedLights);
    lightsB_.reserve(kReservedLights);
}

// The light lists are not copied: they hold only what was gathered since the last update.
RenderableComponent::RenderableComponent(const RenderableComponent& other)
    : SceneNodeComponent(other), Drawable(other), visible_(other.visible_), secondFlag_(other.secondFlag_),
      opacity_(other.opacity_), opacityFactor_(other.opacityFactor_)
{
    lightsA_.reserve(kReservedLights);
    lightsB_.reserve(kReservedLights);
}

void RenderableComponent::update(float dt)
{
    lightsA_.clear();
    lightsB_.clear();
}

const Matrix44* RenderableComponent::viewSpecificUpdate(const View& view)
{
    // A detached component is drawn untransformed rather than dereferencing nothing.
    static const Matrix44 identity;
    ORB_CHECK(getParent());
    if (!getParent())
        return &identity;
    return &getParent()->getWorldMatrix();
}

Vector3 RenderableComponent::getSortingWorldPivot() const
{
    ORB_CHECK(getParent());
    if (!getParent())
        return Vector3();
    return getParent()->getWorldPosition();
}

void RenderableComponent::serialize(SerializeArchive& arc)
{
    SceneNodeComponent::serialize(arc);
    arc % visible_ % secondFlag_ % opacity_ % opacityFactor_;
}

void RenderableComponent::sortLights()
{
    // Greater weights come first.
    const auto byWeight = [](const auto& a, const auto& b) { return a.second > b.second; };
    std::sort(lightsA_.begin(), lightsA_.end(), byWeight);
    std::sort(lightsB_.begin(), lightsB_.end(), byWeight);
}
