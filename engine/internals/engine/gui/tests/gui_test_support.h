/*
 * Gives GUI tests widgets and callbacks that write what happens to them as text lines, and a
 * fixture that loads layouts from files the test writes. The fixture mounts a fresh folder,
 * registers the two widget elements with the factory and points the boxes' shared log at its own
 * list; its destructor takes back the log and the mount. Boxes therefore record only while a
 * fixture is alive. Since they all write to one list, the order of events across several widgets
 * can be compared, and the callbacks can be given that same list.
 */
#pragma once

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/shortcut_target.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace GuiTest
{
// Lines of what widgets and observers saw, in order.
using EventLog = std::vector<std::string>;

// A plain widget hit inside its own rectangle (absolute position, fixed
// size), recording its handlers. Layout element "box".
class BoxWidget : public Gui::Widget
{
public:
    BoxWidget(Gui::GuiManager& manager, const std::optional<CrcString>& id) : Gui::Widget(manager, id) {}

    // Static because the factory builds boxes with only a manager and an id, which leaves no place
    // to pass a log. While it is null the handlers still answer but write nothing.
    static inline EventLog* log = nullptr;

    bool isPointInside(int x, int y) const override
    {
        // Positions are relative to the parent, so the whole chain of parents is added up. The
        // right and bottom edges are outside: a box at x 10 in a parent at x 100, 32 wide, is hit
        // from 110 to 141.
        int left = 0;
        int top = 0;
        for (const Widget* widget = this; widget; widget = widget->getParent())
        {
            left += widget->getX();
            top += widget->getY();
        }
        return x >= left && y >= top && x < left + getWidthField() && y < top + getHeightField();
    }
    bool isMouseSensitive() const override { return true; }
    void onMouseEnter() override { record("enter"); }
    void onMouseLeave() override { record("leave"); }
    bool onLeftButtonDown(int x, int y) override { return record("down", x, y); }
    bool onLeftButtonUp(int x, int y) override { return record("up", x, y); }
    bool onMouseMove(int x, int y) override { return record("move", x, y); }
    bool onKeyDown(int key) override { return recordKey("keydown", key); }
    bool onKeyUp(int key) override { return recordKey("keyup", key); }
    bool onChar(int key) override { return recordKey("char", key); }
    void onFocusGained() override { record("focus"); }
    void onFocusLost() override { record("blur"); }
    void onKeyboardLayoutChangeImpl(const std::string& oldLayout, const std::string& newLayout) override
    {
        record("layout " + oldLayout + "->" + newLayout);
    }

    // What the down, up and move handlers return after writing their line; a test may change it
    // per widget to see what an unhandled event does.
    bool mouseAnswer = true;
    bool keyAnswer = false;

private:
    std::string name() const { return getId() ? getId()->text : std::string("?"); }
    void record(const std::string& what) const
    {
        // Lines read "id:what", for example "a:enter" or "a:down(3,4)"; a box without an id writes
        // "?" in place of it.
        if (log)
            log->push_back(name() + ":" + what);
    }
    bool record(const std::string& what, int x, int y) const
    {
        record(what + "(" + std::to_string(x) + "," + std::to_string(y) + ")");
        return mouseAnswer;
    }
    bool recordKey(const std::string& what, int key) const
    {
        record(what + " " + std::to_string(key));
        return keyAnswer;
    }
};

// A box with a shortcut, as buttons have: it joins the manager's table when
// it gets a parent. Layout element "key" with the attribute "shortcut".
class KeyWidget : public BoxWidget, public Gui::ShortcutTarget
{
public:
    KeyWidget(Gui::GuiManager& manager, const std::optional<CrcString>& id) : BoxWidget(manager, id) {}

    // The template is applied before the element's own values, so the element wins. The shortcut
    // is assigned last from the element itself, with an empty name if the attribute is missing.
    void load(const TiXmlElement& element, const std::string& layoutPath) override
    {
        Gui::loadTemplate(*this, element, layoutPath);
        loadCommonXml(element, layoutPath);
        shortcut = Gui::shortcutFromName(TiXmlExt::readAttr<std::string>(&element, "shortcut", ""));
    }
    void onAttachToParent(Gui::Widget* parent) override
    {
        // The shortcut must have been read by now, so load has to come before the widget is added
        // to its parent. A null parent or an empty shortcut registers nothing.
        if (parent && shortcut)
            getGuiManager().registerButtonShortcut(*this, *shortcut);
    }
    std::optional<Gui::WidgetType> getWidgetType() const override { return Gui::WT_Button; }

    Gui::Widget& getShortcutWidget() override { return *this; }
    bool isShortcutEnabled() const override { return enabled; }
    // Takes the route of a button click through the manager, so observers of clicks hear of it
    // although no mouse handler of the box has run.
    void fireShortcut() override { getGuiManager().onWidgetClick(*this, getWidgetType()); }

    std::optional<Gui::Shortcut> shortcut;
    bool enabled = true;
};

// Counts the events of the widgets of one id as lines of the log.
class RecordingCallback : public Gui::WidgetEventCallback
{
public:
    // Keeps only a reference, so the list must outlive the callback.
    explicit RecordingCallback(EventLog& log) : log_(log) {}
    void onClick(const CrcString& id) override { log_.push_back("cb click " + id.text); }
    void onDragStart(const CrcString& id) override { log_.push_back("cb drag " + id.text); }
    void onDrop(const CrcString& id, int x, int y) override { add("drop", id, x, y); }
    void onMouseEnter(const CrcString& id, int x, int y) override { add("enter", id, x, y); }
    void onMouseEvent(const CrcString& id, int x, int y) override { add("event", id, x, y); }
    void onMouseLeave(const CrcString& id, int x, int y) override { add("leave", id, x, y); }
    void onChanged(const CrcString& id) override { log_.push_back("cb changed " + id.text); }
    void onStateChanged(const CrcString& id) override { log_.push_back("cb state " + id.text); }

private:
    // Writes lines such as "cb drop a(5,6)"; the "cb" prefix tells them from the lines of the
    // widgets in the same log.
    void add(const char* what, const CrcString& id, int x, int y)
    {
        log_.push_back(std::string("cb ") + what + " " + id.text + "(" + std::to_string(x) + "," + std::to_string(y) +
                       ")");
    }
    EventLog& log_;
};

// Writes the event and the widget type as their enum numbers, so expected lines depend on the
// order of the enumerators.
class RecordingManagerCallback : public Gui::GuiManagerCallback
{
public:
    explicit RecordingManagerCallback(EventLog& log) : log_(log) {}
    void onGuiReloaded(Gui::GuiManager&) override { log_.push_back("reloaded"); }
    void onWidgetEvent(Gui::GuiManager&, Gui::CommonEvent event, Gui::WidgetType type) override
    {
        log_.push_back("common " + std::to_string(int(event)) + " type " + std::to_string(int(type)));
    }

private:
    EventLog& log_;
};

// Layout files written into a fresh folder mounted as the root of the
// virtual file system for one test; "box" and "key" elements known.
class LayoutTest : public ::testing::Test
{
protected:
    LayoutTest()
    {
        // The capture is shared by the whole program; without this, errors() would also return
        // lines of earlier tests.
        LogCapture::instance().clear();
        // The last argument 0 puts the folder at the front of the search path, so its files win
        // over files of the same name in folders mounted earlier.
        PHYSFS_mount(folder_.path().c_str(), "/", 0);
        Gui::WidgetFactory::set("box", &Gui::WidgetFactory::create<BoxWidget>);
        Gui::WidgetFactory::set("key", &Gui::WidgetFactory::create<KeyWidget>);
        BoxWidget::log = &log_;
    }
    ~LayoutTest() override
    {
        // This body runs before the members are destroyed, so the boxes lose the log before the
        // list goes, and the folder is unmounted before it is removed.
        BoxWidget::log = nullptr;
        PHYSFS_unmount(folder_.path().c_str());
    }

    void write(const std::string& name, const std::string& text)
    {
        // Names may contain folders, such as "pics/red.tga", which are made on the way. Binary
        // mode keeps picture bytes from being changed as line ends.
        std::filesystem::create_directories((folder_ / name).parent_path());
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }

    std::unique_ptr<Gui::GuiManager> load(const std::string& path) { return Gui::GuiManager::loadLayout("test", path); }

    template <class W = BoxWidget>
    static W& find(Gui::GuiManager& manager, const char* id)
    {
        Gui::Widget* widget = manager.getRootWidget().findWidget(CrcString(id), false);
        EXPECT_TRUE(widget) << id;
        // A widget of another class than W makes the cast throw std::bad_cast, which ends the test
        // as failed.
        return dynamic_cast<W&>(*widget);
    }

    // Lists direct children only, in the order the widget holds them, with "-" for a child without
    // an id.
    static std::vector<std::string> childIds(const Gui::Widget& widget)
    {
        std::vector<std::string> ids;
        for (const Gui::Widget* child : widget.getChildren())
            ids.push_back(child->getId() ? child->getId()->text : "-");
        return ids;
    }

    // Reading does not empty the capture, so a test that loads several layouts clears it in
    // between.
    static std::vector<std::string> errors() { return LogCapture::instance().messagesAtLevel(3); }

    TemporaryFolder folder_;
    EventLog log_;
};
}
