/*
 * Keeps a tree of GUI widgets in step with a tree of scene nodes. Geometry setters store values
 * and raise a refresh flag, and update() later carries position, rotation and scale to the node,
 * parent before children. A widget owns its children; linking goes through setParent(), which
 * moves the scene node together with the parent pointer. Loading applies a template first and then
 * the element's own XML, which creates the child widgets through the factory. Mouse and key events
 * arrive as type codes and are passed on to handlers.
 */
#include "engine/internals/engine/gui/widget.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/src/layout_attributes.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <algorithm>
#include <cmath>

namespace Gui
{
namespace
{
// A widget without an id gets a node too; setId() can rename that node later.
SceneNode* createNamedNode(GuiManager& manager, const std::optional<CrcString>& id)
{
    return manager.getScene().createNode(id ? *id : CrcString(""));
}
} // namespace

// Makes a carrier for a group of widgets: isContainer_ tells addChild() to unpack it instead of
// linking it into the tree.
Widget::Widget(GuiManager& manager) : manager_(manager), isContainer_(true)
{
    setSceneNode(createNamedNode(manager, std::nullopt));
}

Widget::Widget(GuiManager& manager, const std::optional<CrcString>& id) : manager_(manager), id_(id)
{
    setSceneNode(createNamedNode(manager, id));
}

// With a null node the widget starts without one. It then counts as invisible, and setParent()
// just records the parent until setSceneNode() supplies a node.
Widget::Widget(GuiManager& manager, const std::optional<CrcString>& id, SceneNode* node) : manager_(manager), id_(id)
{
    if (node)
        setSceneNode(node);
}

// Does not take the widget out of its parent's list. A linked child must go through destroyChild()
// or removeChild(), or the parent keeps a dangling pointer.
Widget::~Widget()
{
    manager_.forgetWidget(*this);
    for (Widget* child : children_)
        delete child;
    children_.clear();
    // Attached nodes go at the scene's next update, detached ones at once.
    if (sceneNode_)
        sceneNode_->markForDestruction();
}

void Widget::load(const TiXmlElement& element, const std::string& layoutPath)
{
    // The template must come first so that the element's own values win. If the template sets a
    // position of x 5 and y 7 and the element gives just x 8, the result is 8 and 7, because
    // loadCommonXml() uses the current values as defaults.
    loadTemplate(*this, element, layoutPath);
    loadCommonXml(element, layoutPath);
}

// With onlyWhenNeeded set, a widget that has no pending refresh is skipped, but its children are
// still visited, since each carries its own flag.
void Widget::update(float seconds, bool onlyWhenNeeded)
{
    if (needsRefresh_ || !onlyWhenNeeded)
    {
        if (sceneNode_)
        {
            const Vector3 position(float(x_), float(y_), z_);
            const Vector3& current = sceneNode_->getPosition();
            // Compared first so that an unchanged position does not touch the node.
            if (current.x != position.x || current.y != position.y || current.z != position.z)
                sceneNode_->setPosition(position);
            // A turn about the z axis needs half the angle in the quaternion: for 90 degrees the
            // half is about 0.785 radians, so z and w are both about 0.707 and x and y stay 0.
            const float half = rotation_ * 0.5f;
            const Quaternion rotation(0.0f, 0.0f, std::sin(half), std::cos(half));
            const Quaternion& currentRotation = sceneNode_->getRotation();
            if (currentRotation.z != rotation.z || currentRotation.w != rotation.w || currentRotation.x != 0.0f ||
                currentRotation.y != 0.0f)
                sceneNode_->setRotation(rotation);
        }
        // The flag is copied and cleared before updateImpl() runs, so a refresh requested during
        // that call stays set for the next update.
        const bool refresh = needsRefresh_;
        needsRefresh_ = false;
        updateImpl(seconds, refresh);
    }
    // By index: a child's update may run drag callbacks that add children.
    for (size_t i = 0; i < children_.size(); ++i) // NOLINT(modernize-loop-convert)
        children_[i]->update(seconds, onlyWhenNeeded);
}

void Widget::updateImpl(float seconds, bool refresh)
{
    if (refresh && sceneNode_ && sceneNode_->getScale() != scale_)
        sceneNode_->setScale(scale_);
}

// Takes ownership of the widget; null is ignored. A container hands its children over in order and
// is then deleted, so the caller must not use that pointer afterwards. Adding a container of A and
// B to a widget that holds C gives C, A, B.
void Widget::addChild(Widget* widget)
{
    if (!widget)
        return;
    if (widget->isContainer_)
    {
        // Taking index 0 each time keeps the order, and removeChild() clears the parent, which the
        // check below requires.
        while (!widget->children_.empty())
            addChild(widget->removeChild(0));
        delete widget;
        return;
    }
    ORB_CHECK(widget->getParent() == nullptr);
    children_.push_back(widget);
    widget->setParent(this, false);
}

// Ownership passes to the caller, who must add the widget elsewhere or delete it. An index past
// the end gives null.
Widget* Widget::removeChild(size_t index)
{
    ORB_CHECK(index < children_.size());
    if (index >= children_.size())
        return nullptr;
    Widget* child = children_[index];
    unlinkChild(index);
    return child;
}

// The index must be in range; both callers make sure of it. The child's detach hook runs while it
// is still in the list, and the later children then move down by one.
void Widget::unlinkChild(size_t index)
{
    Widget* child = children_[index];
    child->setParent(nullptr, false);
    children_.erase(children_.begin() + std::ptrdiff_t(index));
}

// Acts on direct children alone: a pointer not found in the list is left untouched and is not
// deleted.
void Widget::destroyChild(Widget* widget)
{
    const auto it = std::find(children_.begin(), children_.end(), widget);
    if (it == children_.end())
        return;
    unlinkChild(size_t(it - children_.begin()));
    delete widget;
}

void Widget::clearChildren()
{
    std::vector<Widget*> children;
    // The swap leaves children_ empty before the first delete, so code reached from a child's
    // destructor finds no half-destroyed siblings through this widget.
    children.swap(children_);
    for (Widget* child : children)
        delete child;
}

// The force flag runs the whole sequence again for an unchanged parent. setSceneNode() needs that
// when the parent was recorded before there was a node to attach.
void Widget::setParent(Widget* parent, bool force)
{
    if (parent == parent_ && !force)
        return;
    if (!sceneNode_)
    {
        parent_ = parent;
        return;
    }
    // Called while parent_ still holds the old parent, which may be null.
    onDetachFromParent(parent_);
    if (sceneNode_->getParent())
        sceneNode_->detach();
    parent_ = parent;
    if (parent_)
    {
        // Parent and child must share one manager. The parent also needs a scene node of its own,
        // as getSceneNode() checks for it.
        ORB_CHECK(&parent_->getGuiManager() == &getGuiManager());
        parent_->getSceneNode().attachChild(*sceneNode_);
    }
    // Runs after the node is attached, and also with null when the widget has just been unlinked.
    onAttachToParent(parent_);
    raiseNeedsRefresh();
}

// Can be done once per widget. If a parent is already recorded, the node is attached to the
// parent's node here.
void Widget::setSceneNode(SceneNode* node)
{
    ORB_CHECK(!sceneNode_);
    sceneNode_ = node;
    setParent(parent_, true);
}

SceneNode& Widget::getSceneNode() const
{
    ORB_CHECK(sceneNode_);
    return *sceneNode_;
}

// Searches depth first and returns the first match, a widget before its descendants. testSelf
// concerns just the widget the call starts on; descendants are tested regardless.
Widget* Widget::findWidget(const CrcString& id, bool testSelf)
{
    if (testSelf && id_ && *id_ == id)
        return this;
    for (Widget* child : children_)
        if (Widget* found = child->findWidget(id, true))
            return found;
    return nullptr;
}

// Finds the widget with the lowest absolute depth under the point. An invisible or transparent
// widget hides its whole subtree from the search, while a point outside a widget still reaches its
// children, which may lie beyond its bounds.
Widget* Widget::pickWidget(int x, int y, bool testSelf, std::optional<float>& bestDepth)
{
    if (!isVisible() || transparent_)
        return nullptr;
    Widget* result = nullptr;
    if (testSelf && isPointInside(x, y))
    {
        const float depth = getAbsoluteDepth();
        // Equal depth replaces the earlier hit, so a child wins over its parent and a later
        // sibling over an earlier one. With the parent at depth 0, a child with z 0 takes the pick
        // and a child with z 0.5 does not.
        if (!bestDepth || depth <= *bestDepth)
        {
            result = this;
            bestDepth = depth;
        }
    }
    // bestDepth is shared by the whole search, so a non-null result has already matched or beaten
    // what was found before and can simply replace it.
    for (Widget* child : children_)
        if (Widget* picked = child->pickWidget(x, y, true, bestDepth))
            result = picked;
    return result;
}

Widget* Widget::pickWidget(int x, int y, bool testSelf)
{
    std::optional<float> bestDepth;
    return pickWidget(x, y, testSelf, bestDepth);
}

// An id can be given once; a widget that already has one fails the check.
void Widget::setId(const CrcString& id)
{
    ORB_CHECK(!id_);
    id_ = id;
    if (sceneNode_)
        sceneNode_->setName(id);
}

void Widget::setPosition(int x, int y, float z)
{
    if (x == x_ && y == y_ && z == z_)
        return;
    x_ = x;
    y_ = y;
    z_ = z;
    raiseNeedsRefresh();
}

void Widget::storeWidth(int width)
{
    storeAndRefresh(width_, width);
}

void Widget::storeHeight(int height)
{
    storeAndRefresh(height_, height);
}

// An explicit width ends automatic sizing. storeWidth() leaves autoWidth_ alone, so it suits
// computed widths.
void Widget::setWidth(int width)
{
    autoWidth_ = false;
    storeWidth(width);
}

void Widget::setHeight(int height)
{
    autoHeight_ = false;
    storeHeight(height);
}

void Widget::setSize(int width, int height)
{
    setWidth(width);
    setHeight(height);
}

void Widget::setScale(float scale)
{
    storeAndRefresh(scale_, scale);
}

void Widget::setRotation(float radians)
{
    storeAndRefresh(rotation_, radians);
}

bool Widget::isVisible() const
{
    return sceneNode_ && sceneNode_->isEnabled();
}

// Has no effect on a widget without a scene node. The node changes at once, and the refresh is
// raised just for a real change.
void Widget::setVisible(bool visible)
{
    if (!sceneNode_ || sceneNode_->isEnabled() == visible)
        return;
    sceneNode_->setEnabled(visible);
    raiseNeedsRefresh();
}

// The base widget keeps no alpha of its own and passes the value down to its children.
void Widget::setAlpha(float alpha)
{
    for (Widget* child : children_)
        child->setAlpha(alpha);
}

// Each z_ is relative to the parent, so the sum runs up to the root: z 1 inside a parent with z 2
// gives 3.
float Widget::getAbsoluteDepth() const
{
    float depth = 0.0f;
    for (const Widget* widget = this; widget; widget = widget->parent_)
        depth += widget->z_;
    return depth;
}

// The set holds the disabled events, so an empty set means that all are enabled.
void Widget::setCommonEventEnabled(CommonEvent event, bool enabled)
{
    if (enabled)
        disabledCommonEvents_.erase(event);
    else
        disabledCommonEvents_.insert(event);
}

void Widget::loadCommonXml(const TiXmlElement& element, const std::string& layoutPath)
{
    using TiXmlExt::readAttr;
    if (const char* id = TiXmlExt::attributeText(&element, "id"))
        setId(CrcString(id));
    setVisible(readAttr<bool>(&element, "visible", true));
    transparent_ = readAttr<bool>(&element, "transparent", false);

    if (const TiXmlElement* position = element.FirstChildElement("position"))
        setPosition(readAttr<int>(position, "x", x_), readAttr<int>(position, "y", y_),
                    readAttr<float>(position, "z", z_));
    if (const TiXmlElement* size = element.FirstChildElement("size"))
    {
        // Tested for presence first because setWidth() would switch automatic sizing off. An
        // element with just a width keeps its height automatic.
        if (TiXmlExt::attributeText(size, "width"))
            setWidth(int(readAttr<unsigned>(size, "width", unsigned(width_))));
        if (TiXmlExt::attributeText(size, "height"))
            setHeight(int(readAttr<unsigned>(size, "height", unsigned(height_))));
    }
    // The scale element is optional, but once present it must have a value.
    if (const TiXmlElement* scale = element.FirstChildElement("scale"))
        setScale(TiXmlExt::readAttrChecked<float>(scale, "value"));
    if (const TiXmlElement* rotation = element.FirstChildElement("rotationZ"))
        if (TiXmlExt::attributeText(rotation, "degrees"))
            setRotation(readAttr<float>(rotation, "degrees", 0.0f) * LayoutAttributes::kRadiansPerDegree);

    for (const TiXmlElement* particles = element.FirstChildElement("particles"); particles;
         particles = particles->NextSiblingElement("particles"))
        loadParticles(*particles);

    // Walks all child elements, including position, size and the others read above. Names without
    // a creator give null and are passed over.
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        if (Widget* widget = WidgetFactory::createWidget(*child, manager_, layoutPath))
            addChild(widget);

    // Without this element the disabled set stays as it was; with it, an attribute left out
    // enables its event.
    if (const TiXmlElement* events = element.FirstChildElement("common_events"))
    {
        setCommonEventEnabled(CE_Click, readAttr<bool>(events, "click", true));
        setCommonEventEnabled(CE_MouseEnter, readAttr<bool>(events, "mouse_enter", true));
        setCommonEventEnabled(CE_MouseLeave, readAttr<bool>(events, "mouse_leave", true));
        setCommonEventEnabled(CE_ChangeValue, readAttr<bool>(events, "change_value", true));
    }
}

void Widget::loadParticles(const TiXmlElement& element)
{
    // The path is used as written; a file that fails gives no component and
    // one logged line, and the layout goes on.
    const std::string source = TiXmlExt::readAttrChecked<std::string>(&element, "src");
    const float presim = TiXmlExt::readAttr<float>(&element, "presim", 0.0f);
    std::unique_ptr<ParticleMesh::Component> component = SceneUtils::loadParticlesComponent(source.c_str(), presim);
    if (!component)
        return;
    ORB_CHECK(sceneNode_);
    // The pointer is released here, so from this call on the node is responsible for the
    // component.
    if (sceneNode_)
        sceneNode_->attachComponent(component.release());
}

// Only the two numbered events pass the value on. The mouse leaving the window is an accepted type
// that gives false, whereas an unknown type trips the no-entry check.
bool Widget::onMouseEvent(int type, int x, int y, int value)
{
    switch (type)
    {
    case MET_LeftButtonDown:
        return onLeftButtonDown(x, y);
    case MET_LeftButtonUp:
        return onLeftButtonUp(x, y);
    case MET_RightButtonDown:
        return onRightButtonDown(x, y);
    case MET_RightButtonUp:
        return onRightButtonUp(x, y);
    case MET_MiddleButtonDown:
        return onMiddleButtonDown(x, y);
    case MET_MiddleButtonUp:
        return onMiddleButtonUp(x, y);
    case MET_MouseMove:
        return onMouseMove(x, y);
    case MET_MouseEvent7:
        return onMouseEvent7(x, y, value);
    case MET_MouseEvent8:
        return onMouseEvent8(x, y, value);
    case MET_MouseLeftWindow:
        return false;
    default:
        ORB_NOENTRY();
        return false;
    }
}

bool Widget::onKeyEvent(int type, int key)
{
    switch (type)
    {
    case KET_KeyDown:
        return onKeyDown(key);
    case KET_KeyUp:
        return onKeyUp(key);
    case KET_Char:
        return onChar(key);
    default:
        ORB_NOENTRY();
        return false;
    }
}

void Widget::notifyKeyboardLayoutChange(const std::string& oldLayout, const std::string& newLayout)
{
    onKeyboardLayoutChangeImpl(oldLayout, newLayout);
    for (Widget* child : children_)
        child->notifyKeyboardLayoutChange(oldLayout, newLayout);
}

// May be called just by the widget that holds the lock; otherwise the lock stays and the no-entry
// check fires.
void Widget::unlockEventsOnSelf()
{
    if (manager_.getLockedWidget() == this)
        manager_.lockEventsOnWidget(nullptr);
    else
        ORB_NOENTRY();
}

// The manager is told by id, so a widget without one reports nothing.
void Widget::notifyStateChange()
{
    if (id_)
        manager_.onWidgetStateChange(*id_);
}

// Unlike findWidget(), this goes on after a match and lists descendants before the widget itself.
// It appends to out without clearing it and returns the number added by this call.
size_t collectWidgets(Widget& widget, const CrcString& id, std::vector<Widget*>& out)
{
    size_t count = 0;
    for (Widget* child : widget.getChildren())
        count += collectWidgets(*child, id, out);
    if (widget.getId() && *widget.getId() == id)
    {
        out.push_back(&widget);
        ++count;
    }
    return count;
}
}
