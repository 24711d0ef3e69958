/*
 * Describes changes that a layout makes to a named widget, such as visibility, text colour,
 * texture or animation, and applies them on request. createFromXml() turns an element into an
 * influence and its children into follow-ups. apply() finds the target and changes it; when the
 * animation it started ends, the callback applies the follow-ups for the same owner. As the owner
 * is kept as a plain pointer in between, it has to be withdrawn through forgetOwner() before it is
 * destroyed.
 */
#include "engine/internals/engine/gui/influence.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstdio>

namespace Gui
{
Influence::Influence(const std::optional<CrcString>& targetId) : targetId_(targetId), onFinishCallback_(*this) {}

Influence::~Influence() = default;

void Influence::setTexture(boost::intrusive_ptr<Texture> texture)
{
    texture_ = std::move(texture);
}

InfluencePtr Influence::createFromXml(const TiXmlElement& element, const std::string& layoutPath)
{
    using TiXmlExt::attributeText;
    using TiXmlExt::readAttr;
    // The element's tag name is the id of the target widget.
    InfluencePtr influence(new Influence(CrcString(element.ValueStr())));

    // An absent attribute leaves the value unset, which apply() reads as "do not touch"; that
    // differs from an explicit false, which hides the target.
    if (attributeText(&element, "visible"))
        influence->visible_ = readAttr<bool>(&element, "visible", false);
    if (const char* colourText = attributeText(&element, "text_color"))
        influence->textColour_ = LayoutAttributes::colourOr(colourText, 0xFFFFFFFFu);
    if (const char* texture = attributeText(&element, "texture"))
        influence->texture_ = TextureMan::instance()->loadResource(makeAbsoluteResourcePath(texture, layoutPath));
    influence->removeTexture_ = readAttr<bool>(&element, "remove_texture", false);
    if (const char* anim = attributeText(&element, "anim"))
    {
        const std::string path = makeAbsoluteResourcePath(anim, layoutPath);
        AnimationSetMan* sets = AnimationSetMan::instance();
        ORB_CHECK(sets);
        if (sets)
            influence->animationSet_ = sets->findAnimationSet(path);
        // A missing animation is only logged; the other changes of the influence still work.
        if (!influence->animationSet_)
            ORB_LOG_ERROR("%s: could not load animation \"%s\"!", "Gui::Influence", path.c_str());
    }
    influence->resetAnimations_ = readAttr<bool>(&element, "reset_anim", false);

    // Children are read the same way, to any depth. They start from the finish callback of this
    // influence's animation, so they need "anim" or "reset_anim" on their parent.
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        influence->addOnFinishInfluence(createFromXml(*child, layoutPath));
    return influence;
}

void Influence::apply(Widget& owner)
{
    ORB_CHECK(hasTargetId());
    if (!hasTargetId())
        return;
    // The owner's own subtree is searched first, so of several widgets with the same id the
    // nearest one wins; only then is the whole tree searched.
    Widget* target = owner.findWidget(*targetId_, false);
    if (!target)
        target = owner.getGuiManager().getRootWidget().findWidget(*targetId_, false);
    if (!target)
    {
        ORB_LOG_ERROR("%s: target widget (\"%s\") not found!", "Gui::Influence", targetId_->text.c_str());
        return;
    }

    if (visible_)
        target->setVisible(*visible_);
    if (textColour_)
    {
        if (Label* label = dynamic_cast<Label*>(target))
            label->setColor(*textColour_);
        else
            ORB_LOG_ERROR("%s: text color change requested, but target widget (\"%s\") is not a label!",
                          "Gui::Influence", targetId_->text.c_str());
    }

    // Returns before asking for a renderable, so a change of visibility or text colour alone works
    // on a target that can't show textures, without an error.
    if (!texture_ && !removeTexture_ && !animationSet_ && !resetAnimations_)
        return;
    RenderableWidget* renderable = target->getRenderableWidget();
    if (!renderable)
    {
        ORB_LOG_ERROR("%s: visual change requested, but target widget (\"%s\") is not renderable!", "Gui::Influence",
                      targetId_->text.c_str());
        return;
    }
    // A new texture wins if removal is requested as well.
    if (texture_)
        renderable->setTexture(texture_->createInst().get());
    else if (removeTexture_)
        renderable->setTexture(nullptr);
    if (animationSet_ || resetAnimations_)
    {
        // Set before playing, so the callback knows its owner however soon the animation ends. It
        // holds one owner, that of the latest apply().
        onFinishCallback_.parentWidget_ = &owner;
        renderable->playAnimationSet(animationSet_.get(), resetAnimations_, &onFinishCallback_, 0.0f);
    }
}

void Influence::forgetOwner(const Widget& owner)
{
    if (onFinishCallback_.parentWidget_ == &owner)
        onFinishCallback_.parentWidget_ = nullptr;
    // Follow-ups may be waiting for the same owner, so the whole chain is walked. The Gui:: prefix
    // is needed because the member function hides the free one.
    Gui::forgetOwner(onFinishInfluences_, owner);
}

void Influence::OnFinishCallback::onAnimationFinished(AnimationSetInst<SceneNode>&, SceneNode&)
{
    ORB_CHECK(parent_);
    if (!parent_)
        return;
    // A forgotten owner is gone: its chain stops here.
    if (!parentWidget_)
        return;
    // The target of each follow-up is looked up now, not when the layout was read, so widgets
    // created in the meantime are found.
    applyInfluences(parent_->onFinishInfluences_, *parentWidget_);
}

void applyInfluences(const std::vector<InfluencePtr>& influences, Widget& owner)
{
    for (const InfluencePtr& influence : influences)
        influence->apply(owner);
}

void forgetOwner(const std::vector<InfluencePtr>& influences, const Widget& owner)
{
    for (const InfluencePtr& influence : influences)
        influence->forgetOwner(owner);
}
}
