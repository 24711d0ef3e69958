#pragma once

#include "engine/internals/callback/callback.h"
#include "engine/internals/callback/liveness.h"
#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/localizer.h"
#include "engine/internals/engine/gui/shortcut.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Scene2d;
class TiXmlElement;

namespace Gui
{
class GuiUpdateListener;
class ShortcutTarget;
class Widget;

// One loaded GUI layout: its 2D scene of 1024 by 768 logical pixels, its
// widget tree and the per-screen input state. Game states forward it mouse
// and key events, update it once a frame and draw its scene.
//
// Observers of widget events (the manager's, each id's and every widget's) may
// destroy the widget the event came from, any other widget, the whole tree or
// the manager: the dispatch watches what it still needs after each call and
// touches nothing that died. A destroyed widget gets no further events and
// leaves no hover, focus, lock or drag reference behind.
class GuiManager
{
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    explicit GuiManager(const std::string& name);
    GuiManager(const GuiManager&) = delete;
    GuiManager& operator=(const GuiManager&) = delete;
    ~GuiManager();

    // A manager with the layout at path; never throws: a failed load is
    // logged once and the manager keeps what was built.
    static std::unique_ptr<GuiManager> loadLayout(const std::string& name, const std::string& path);

    // The loading steps; they throw the layout exceptions.
    void privateLoadFromXml(const std::string& path);
    void privateLoadFromXml(const TiXmlElement& root, const std::string& path);
    // Rebuilds the widget tree from the last loaded layout; may throw.
    void reload();
    // A file whose change reloads the layout; needs a loaded layout.
    void addDependency(const std::string& path);
    GuiUpdateListener* getUpdateListener() const { return updateListener_.get(); }
    const std::string& getSourcePath() const { return sourcePath_; }

    // Files and template elements being loaded, outermost first; entering one
    // that is on the chain already throws ExceptionXml_RecursiveReference.
    class LoadChainEntry
    {
    public:
        LoadChainEntry(GuiManager& manager, std::string key);
        ~LoadChainEntry();
        LoadChainEntry(const LoadChainEntry&) = delete;
        LoadChainEntry& operator=(const LoadChainEntry&) = delete;

    private:
        GuiManager& manager_;
    };

    void update(float seconds);
    bool onMouseEvent(int type, std::optional<int> x, std::optional<int> y, int value);
    bool onKeyEvent(int type, int key);
    bool isMouseOverWidget(int x, int y);
    void setFocusedWidget(Widget* widget);
    void lockEventsOnWidget(Widget* widget);
    void setInputFilter(bool allWidgetsReceiveInput, Widget* const* widgets, size_t count);
    bool isInputAllowed(const Widget& widget) const;

    // Per-id observers; an owned callback is deleted with its last owning entry.
    void addWidgetEventCallback(const CrcString& id, WidgetEventCallback& callback, bool owned);
    void removeWidgetEventCallbacks(const CrcString& id);
    // Told of every widget's events after the widget's own id list.
    void addAllWidgetsEventCallback(WidgetEventCallback& callback, bool owned);
    void addManagerCallback(GuiManagerCallback& callback, bool owned = false);

    // Raised by widgets.
    void onWidgetClick(Widget& widget, std::optional<WidgetType> type);
    void onWidgetDrag(Widget& widget, bool needAutoMove);
    void onWidgetChange(Widget& widget, WidgetType type);
    void onWidgetStateChange(const CrcString& id);
    // A destroyed widget leaves no reference behind.
    void forgetWidget(const Widget& widget);

    // Shortcut tables of buttons and check boxes.
    void registerButtonShortcut(ShortcutTarget& button, Shortcut shortcut);
    void unregisterButtonShortcut(ShortcutTarget& button, Shortcut shortcut);
    void registerCheckBoxShortcut(ShortcutTarget& checkBox, Shortcut shortcut);
    void unregisterCheckBoxShortcut(ShortcutTarget& checkBox, Shortcut shortcut);
    bool handleShortcut(int type, int key);

    // Keyboard layout and alphabet of edit boxes.
    const std::optional<std::string>& getKeyboardLayout() const { return keyboardLayout_; }
    void setKeyboardLayout(std::optional<std::string> layout) { keyboardLayout_ = std::move(layout); }
    std::string getEffectiveKeyboardLayout() const;
    static std::string getDefaultKeyboardLayout();
    static void setDefaultKeyboardLayout(const std::string& name);
    const std::optional<std::wstring>& getAlphabet() const { return alphabet_; }
    void setAlphabet(std::optional<std::wstring> alphabet) { alphabet_ = std::move(alphabet); }
    std::wstring getEffectiveAlphabet() const;
    static std::wstring getDefaultAlphabet();
    static void setDefaultAlphabet(const std::wstring& alphabet);
    static std::wstring makeAlphabet(bool includeBasic, const std::wstring& extra);

    static LocalizerPtr getDefaultLocalizer();
    static void setDefaultLocalizer(LocalizerPtr localizer);
    Localizer& getLocalizer() const { return *localizer_; }

    Scene2d& getScene() const { return *scene_; }
    Widget& getRootWidget() const { return *root_; }
    size_t getNumTopmostWidgets() const;
    Widget* getHoverWidget() const { return hoverWidget_; }
    Widget* getFocusedWidget() const { return focusedWidget_; }
    Widget* getLockedWidget() const { return lockedWidget_; }
    Widget* getDraggedWidget() const { return draggedWidget_; }
    // The last mouse position, none after the mouse left the window.
    std::optional<int> getMouseX() const { return lastX_; }
    std::optional<int> getMouseY() const { return lastY_; }

    static const std::vector<GuiManager*>& getExistingGuiManagers();

private:
    using WidgetCallbacks = CallbackSystem<WidgetEventCallback>;
    struct ShortcutEntry
    {
        ShortcutTarget* target;
        Widget* widget; // kept apart: a dying widget is no longer a ShortcutTarget
    };
    using ShortcutTable = std::map<Shortcut, ShortcutEntry>;

    // The id is a copy: the widget may be gone before the last observer runs.
    template <class Method, class... Args>
    void notifyWidgetCallbacks(std::optional<CrcString> id, Method method, Args... args);
    // The type when the widget's common event is heard by the manager's observers.
    static std::optional<WidgetType> commonEventType(const Widget& widget, CommonEvent event,
                                                     std::optional<WidgetType> type);
    void notifyCommonEvent(CommonEvent event, std::optional<WidgetType> type);
    void notifyHoverChange(Widget& widget, bool entered, int x, int y);
    bool handleMouseEvent(int type, std::optional<int> x, std::optional<int> y, int value);
    int lowerCase(int value) const;
    Shortcut normalized(Shortcut shortcut) const;
    void registerShortcut(ShortcutTable& table, ShortcutTarget& target, Shortcut shortcut, const char* function,
                          const char* what);
    void unregisterShortcut(ShortcutTable& table, ShortcutTarget& target, Shortcut shortcut, const char* function,
                            const char* what);
    bool fireShortcut(const ShortcutEntry& entry, int type, int key);

    std::unique_ptr<Scene2d> scene_;
    std::unique_ptr<Widget> root_;
    Widget* hoverWidget_ = nullptr;
    Widget* focusedWidget_ = nullptr;
    Widget* lockedWidget_ = nullptr;
    Widget* draggedWidget_ = nullptr;
    std::map<CrcString, WidgetCallbacks> widgetCallbacks_;
    WidgetCallbacks allWidgetCallbacks_;
    ShortcutTable buttonShortcuts_;
    ShortcutTable checkBoxShortcuts_;
    std::optional<int> lastX_;
    std::optional<int> lastY_;
    std::set<int> pressedShortcutKeys_;
    std::string sourcePath_;
    std::unique_ptr<GuiUpdateListener> updateListener_;
    std::vector<std::string> loadChain_;
    std::locale locale_;
    LocalizerPtr localizer_;
    CallbackSystem<GuiManagerCallback> managerCallbacks_;
    std::optional<std::string> keyboardLayout_;
    std::optional<std::wstring> alphabet_;
    std::vector<Widget*> inputWidgets_;
    bool allWidgetsReceiveInput_ = true;
    Liveness liveness_;
};
}
