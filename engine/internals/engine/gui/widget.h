#pragma once

#include "engine/internals/callback/liveness.h"
#include "engine/internals/engine/gui/gui_types.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

class SceneNode;
class TiXmlElement;

namespace Gui
{
class GuiManager;
class RenderableWidget;

// An element of a GUI layout. The widget tree and the tree of the widgets'
// scene nodes have the same shape, so positions are relative to the parent.
// Mouse handlers get absolute logical coordinates and answer whether they
// used the event: by default a hit widget consumes the mouse but no keys.
class Widget
{
public:
    // A container: adding it to a parent moves its children there and deletes it.
    explicit Widget(GuiManager& manager);
    // Makes its own scene node named after the id.
    Widget(GuiManager& manager, const std::optional<CrcString>& id);
    // Uses the given node; without one, setSceneNode gives it later, once.
    Widget(GuiManager& manager, const std::optional<CrcString>& id, SceneNode* node);
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    virtual ~Widget();

    virtual void onMouseEnter() {}
    virtual void onMouseLeave() {}
    virtual void extendBoundingRect(int& left, int& top, int& right, int& bottom) const {}
    virtual std::optional<WidgetType> getWidgetType() const { return std::nullopt; }
    virtual RenderableWidget* getRenderableWidget() { return nullptr; }
    virtual void onDetachFromParent(Widget* oldParent) {}
    virtual void onAttachToParent(Widget* newParent) {}
    virtual bool isPointInside(int x, int y) const { return false; }
    virtual bool isMouseSensitive() const { return false; }
    virtual int getWidth() const { return width_; }
    virtual int getHeight() const { return height_; }
    virtual bool onLeftButtonDown(int x, int y) { return true; }
    virtual bool onLeftButtonUp(int x, int y) { return true; }
    virtual bool onRightButtonDown(int x, int y) { return true; }
    virtual bool onRightButtonUp(int x, int y) { return true; }
    virtual bool onMiddleButtonDown(int x, int y) { return true; }
    virtual bool onMiddleButtonUp(int x, int y) { return true; }
    virtual bool onMouseMove(int x, int y) { return true; }
    virtual bool onMouseEvent7(int x, int y, int value) { return true; }
    virtual bool onMouseEvent8(int x, int y, int value) { return true; }
    virtual bool onKeyDown(int keyCode) { return false; }
    virtual bool onKeyUp(int keyCode) { return false; }
    virtual bool onChar(int character) { return false; }
    virtual void onFocusGained() {}
    virtual void onFocusLost() {}
    virtual void onKeyboardLayoutChangeImpl(const std::string& oldLayout, const std::string& newLayout) {}

    // Loads the widget from its layout element: the template first, then the
    // common part, then (in derived classes) their own. Every override starts
    // with loadTemplate and reads its parts itself, never through a base load.
    virtual void load(const TiXmlElement& element, const std::string& layoutPath);

    // Once a frame; with onlyWhenNeeded false every widget is refreshed.
    void update(float seconds, bool onlyWhenNeeded);

    // Tree.
    void addChild(Widget* widget);
    // Unlinks the child without destroying it.
    Widget* removeChild(size_t index);
    void destroyChild(Widget* widget);
    void clearChildren();
    void setSceneNode(SceneNode* node);
    Widget* findWidget(const CrcString& id, bool testSelf);
    Widget* pickWidget(int x, int y, bool testSelf, std::optional<float>& bestDepth);
    Widget* pickWidget(int x, int y, bool testSelf);
    Widget* getParent() const { return parent_; }
    const std::vector<Widget*>& getChildren() const { return children_; }
    size_t getNumChildren() const { return children_.size(); }

    GuiManager& getGuiManager() const { return manager_; }
    SceneNode& getSceneNode() const;

    // Properties; a setter raises needsRefresh only when the value changes.
    const std::optional<CrcString>& getId() const { return id_; }
    void setId(const CrcString& id);
    int getX() const { return x_; }
    int getY() const { return y_; }
    float getZ() const { return z_; }
    void setPosition(int x, int y, float z);
    void setPosition(int x, int y) { setPosition(x, y, z_); }
    // Fixes the size: it no longer follows the content.
    void setWidth(int width);
    void setHeight(int height);
    void setSize(int width, int height);
    int getWidthField() const { return width_; }
    int getHeightField() const { return height_; }
    bool isAutoWidth() const { return autoWidth_; }
    bool isAutoHeight() const { return autoHeight_; }
    float getScale() const { return scale_; }
    void setScale(float scale);
    float getRotation() const { return rotation_; }
    void setRotation(float radians);
    bool isVisible() const;
    void setVisible(bool visible);
    void setTransparent(bool transparent) { transparent_ = transparent; }
    // Renderable widgets store it clamped; every widget passes it to its children.
    virtual void setAlpha(float alpha);
    float getAbsoluteDepth() const;
    bool isCommonEventEnabled(CommonEvent event) const { return !disabledCommonEvents_.count(event); }
    void setCommonEventEnabled(CommonEvent event, bool enabled);
    bool needsRefresh() const { return needsRefresh_; }
    bool isLoadingTemplate() const { return loadingTemplate_; }
    void setLoadingTemplate(bool loading) { loadingTemplate_ = loading; }

    // The attributes and child elements every widget element shares.
    void loadCommonXml(const TiXmlElement& element, const std::string& layoutPath);

    // Observers the widget's events reach may destroy it: a caller that goes on
    // touching the widget after such a call watches it first.
    Liveness::Watch watchLiveness() const { return liveness_.watch(); }

    // Event entry points of the manager.
    bool onMouseEvent(int type, int x, int y, int value);
    bool onKeyEvent(int type, int key);
    void notifyKeyboardLayoutChange(const std::string& oldLayout, const std::string& newLayout);
    void unlockEventsOnSelf();
    void notifyStateChange();

protected:
    virtual void updateImpl(float seconds, bool refresh);
    void raiseNeedsRefresh()
    {
        if (!refreshLock_)
            needsRefresh_ = true;
    }
    // Stores a value the drawing depends on, asking for a refresh when it changed.
    template <class T>
    void storeAndRefresh(T& field, const std::type_identity_t<T>& value)
    {
        if (value != field)
        {
            field = value;
            raiseNeedsRefresh();
        }
    }
    // While set, setters store values without raising needsRefresh.
    void setRefreshLock(bool lock) { refreshLock_ = lock; }
    void storeWidth(int width);
    void storeHeight(int height);

private:
    // A "particles" child: the effect it names, on this widget's node.
    void loadParticles(const TiXmlElement& element);
    void setParent(Widget* parent, bool force);
    void unlinkChild(size_t index);

    GuiManager& manager_;
    Liveness liveness_;
    bool isContainer_ = false;
    std::optional<CrcString> id_;
    Widget* parent_ = nullptr;
    int x_ = 0;
    int y_ = 0;
    float z_ = 0.0f;
    int width_ = 0;
    int height_ = 0;
    bool autoWidth_ = true;
    bool autoHeight_ = true;
    float scale_ = 1.0f;
    float rotation_ = 0.0f;
    std::vector<Widget*> children_;
    SceneNode* sceneNode_ = nullptr;
    bool transparent_ = false;
    bool needsRefresh_ = true;
    bool refreshLock_ = false;
    bool loadingTemplate_ = false;
    std::set<int> disabledCommonEvents_;
};

// Appends every widget of the subtree with that id, descendants before their
// ancestor; answers how many.
size_t collectWidgets(Widget& widget, const CrcString& id, std::vector<Widget*>& out);
}
