#pragma once

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include <boost/intrusive_ptr.hpp>
#include <string>

class SceneNode;
class Texture;
template <class Node>
class AnimationSet;

namespace Gui
{
class RenderableWidget;

// A picture for one state of a widget, applied to a renderable widget and
// taken off again.
class RenderableResource : public virtual IntrusivePtrBase
{
public:
    enum Kind : int
    {
        AnimationSetKind = 0,
        TextureKind = 1,
    };

    explicit RenderableResource(boost::intrusive_ptr<AnimationSet<SceneNode>> animationSet);
    explicit RenderableResource(boost::intrusive_ptr<Texture> texture);
    RenderableResource(const RenderableResource&) = delete;
    RenderableResource& operator=(const RenderableResource&) = delete;
    ~RenderableResource() override;

    // The animation set of that name when one is loaded, else the texture of that name.
    static boost::intrusive_ptr<RenderableResource> create(const std::string& name);

    Kind getKind() const { return kind_; }
    // Each throws std::bad_cast for a resource of the other kind.
    AnimationSet<SceneNode>& getAnimationSet() const;
    Texture& getTexture() const;

    void applyTo(RenderableWidget& widget) const;
    void removeFrom(RenderableWidget& widget) const;

private:
    Kind kind_;
    boost::intrusive_ptr<AnimationSet<SceneNode>> animset_;
    boost::intrusive_ptr<Texture> texture_;
};

using RenderableResourcePtr = boost::intrusive_ptr<RenderableResource>;
}
