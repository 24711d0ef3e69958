#pragma once

#include "engine/internals/animation/animation_set.h"
#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SceneNode;
class Texture;
class TiXmlElement;

namespace Gui
{
class Widget;
class Influence;

using InfluencePtr = boost::intrusive_ptr<Influence>;

// A declarative change a widget's state change makes to a widget of its
// layout: visibility, a label's colour, a texture, an animation set, and
// further influences once that animation finishes.
class Influence : public virtual IntrusivePtrBase
{
public:
    explicit Influence(const std::optional<CrcString>& targetId);
    Influence(const Influence&) = delete;
    Influence& operator=(const Influence&) = delete;
    ~Influence() override;

    // The element's name is the target's id; child elements become the
    // on-finish influences.
    static InfluencePtr createFromXml(const TiXmlElement& element, const std::string& layoutPath);

    bool hasTargetId() const { return targetId_.has_value(); }

    // Applies the change on behalf of owner, whose descendants are searched
    // for the target before the whole layout.
    void apply(Widget& owner);

    // An owner that goes must call this for every influence it applies, so
    // that a later animation finish does not act for it.
    void forgetOwner(const Widget& owner);

    void addOnFinishInfluence(InfluencePtr influence) { onFinishInfluences_.push_back(std::move(influence)); }
    const std::vector<InfluencePtr>& getOnFinishInfluences() const { return onFinishInfluences_; }

    void setVisible(std::optional<bool> visible) { visible_ = visible; }
    void setTexture(boost::intrusive_ptr<Texture> texture);

private:
    class OnFinishCallback : public AnimationSetCallback<SceneNode>
    {
    public:
        explicit OnFinishCallback(Influence& parent) : parent_(&parent) {}
        void onAnimationFinished(AnimationSetInst<SceneNode>& instance, SceneNode& node) override;

        Influence* parent_;
        Widget* parentWidget_ = nullptr;
    };

    std::optional<CrcString> targetId_;
    std::optional<bool> visible_;
    std::optional<std::uint32_t> textColour_;
    boost::intrusive_ptr<Texture> texture_;
    bool removeTexture_ = false;
    boost::intrusive_ptr<AnimationSet<SceneNode>> animationSet_;
    bool resetAnimations_ = false;
    std::vector<InfluencePtr> onFinishInfluences_;
    OnFinishCallback onFinishCallback_;
};

// Applies each influence of the list in order on behalf of owner.
void applyInfluences(const std::vector<InfluencePtr>& influences, Widget& owner);
// Calls forgetOwner on each influence of the list.
void forgetOwner(const std::vector<InfluencePtr>& influences, const Widget& owner);
}
