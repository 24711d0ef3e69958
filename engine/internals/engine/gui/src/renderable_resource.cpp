/*
 * Wraps either an animation set or a texture, so that widgets can show a picture without knowing
 * which of the two it is. The kind is fixed by the constructor used, and create decides it from
 * the name. Applying and removing switch on that kind and go through the typed getters, which
 * refuse the wrong one.
 */
#include "engine/internals/engine/gui/renderable_resource.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"

#include <typeinfo>

namespace Gui
{
RenderableResource::RenderableResource(boost::intrusive_ptr<AnimationSet<SceneNode>> animationSet)
    : kind_(AnimationSetKind), animset_(std::move(animationSet))
{
}

RenderableResource::RenderableResource(boost::intrusive_ptr<Texture> texture)
    : kind_(TextureKind), texture_(std::move(texture))
{
}

RenderableResource::~RenderableResource() = default;

boost::intrusive_ptr<RenderableResource> RenderableResource::create(const std::string& name)
{
    // Animation sets come first: a name the manager finds there wins over a texture of the same
    // name, and anything else is loaded as a texture. Without an animation set manager the lookup
    // is skipped.
    if (AnimationSetMan* animationSets = AnimationSetMan::instance())
        if (AnimationSetMan::SetPtr set = animationSets->findAnimationSet(name))
            return new RenderableResource(std::move(set));
    return new RenderableResource(TextureMan::instance()->loadResource(name));
}

AnimationSet<SceneNode>& RenderableResource::getAnimationSet() const
{
    // Asking for the wrong kind throws, so callers must look at getKind first.
    if (kind_ != AnimationSetKind)
        throw std::bad_cast();
    ORB_CHECK(animset_);
    return *animset_;
}

Texture& RenderableResource::getTexture() const
{
    if (kind_ != TextureKind)
        throw std::bad_cast();
    ORB_CHECK(texture_);
    return *texture_;
}

void RenderableResource::applyTo(RenderableWidget& widget) const
{
    switch (kind_)
    {
    case AnimationSetKind:
        // Clears the node's other animation sets and starts from time 0.
        widget.playAnimationSet(&getAnimationSet(), true, nullptr, 0.0f);
        break;
    case TextureKind:
        // A fresh instance each time: the picture's animation starts anew.
        widget.setTexture(getTexture().createInst().get());
        break;
    default:
        ORB_NOENTRY();
    }
}

void RenderableResource::removeFrom(RenderableWidget& widget) const
{
    switch (kind_)
    {
    case AnimationSetKind:
        // Takes away just this set; others on the node go on.
        widget.getSceneNode().getAnimationController().removeAnimationSet(&getAnimationSet());
        break;
    case TextureKind:
        // Clears the widget's texture whichever resource it came from, so a new picture must be
        // applied after the old one is removed.
        if (widget.getCore().getTexture())
            widget.setTexture(nullptr);
        break;
    default:
        ORB_NOENTRY();
    }
}
}
