/*
 * Runs one tree of 2D widgets: it builds the tree from an XML layout, feeds mouse and key events
 * into it and passes on what the widgets report. Input goes first to a dragged or locked widget,
 * then to the one under the pointer or in focus, and keys that nobody takes are tried as
 * shortcuts. Reports travel back through callbacks for the whole manager, for one widget id and
 * for widgets of any id. Callbacks may destroy widgets or the manager itself, so ids are copied
 * and liveness is watched before they run. Default layout, alphabet, localizer and the list of
 * managers are shared by the whole process.
 */
#include "engine/internals/engine/gui/gui_manager.h"

#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/engine/gui/gui_update_listener.h"
#include "engine/internals/engine/gui/shortcut_target.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/logger.h"

#include <boost/core/demangle.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <typeinfo>

namespace Gui
{
namespace
{
// A static inside the function is built at first use, so a manager created during static
// initialisation of another file still finds a valid list. The list holds plain pointers: the
// constructor adds the manager and the destructor takes it out.
std::vector<GuiManager*>& existingGuiManagers()
{
    static std::vector<GuiManager*> managers;
    return managers;
}

// Starts with a LocalizerDefault, so managers have a localizer even if setDefaultLocalizer() was
// not called.
LocalizerPtr& defaultLocalizer()
{
    static LocalizerPtr localizer(new LocalizerDefault);
    return localizer;
}

// Empty until setDefaultKeyboardLayout() is called; getDefaultKeyboardLayout() reports that state
// as an empty string.
std::optional<std::string>& defaultKeyboardLayout()
{
    static std::optional<std::string> layout;
    return layout;
}

// Empty means that basicAlphabet() serves as the default.
std::optional<std::wstring>& defaultAlphabet()
{
    static std::optional<std::wstring> alphabet;
    return alphabet;
}

// The 95 printable ASCII characters: space, a-z, A-Z, 0-9, then punctuation.
const std::wstring& basicAlphabet()
{
    static const std::wstring alphabet = [] {
        std::wstring text = L" ";
        for (wchar_t c = L'a'; c <= L'z'; ++c)
            text += c;
        for (wchar_t c = L'A'; c <= L'Z'; ++c)
            text += c;
        for (wchar_t c = L'0'; c <= L'9'; ++c)
            text += c;
        // The range 33 to 126 has 94 characters; leaving out the 62 letters and digits added above
        // gives 32 marks, and with the space the total is 95.
        for (wchar_t c = 33; c <= 126; ++c)
            if (!std::isalnum(int(c)))
                text += c;
        return text;
    }();
    return alphabet;
}

// Folds case so that two spellings of a path that differ only in case count as the same link of
// the load chain. The cast matters because tolower() is undefined for negative char values.
std::string loadChainKey(std::string key)
{
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}
} // namespace

// The scene comes first because the root's node is hung into its world. The manager lists itself
// before it creates the root, and the destructor relies on finding that entry.
GuiManager::GuiManager(const std::string& name)
    : scene_(std::make_unique<Scene2d>(name, kWidth, kHeight)), locale_(), localizer_(defaultLocalizer())
{
    existingGuiManagers().push_back(this);
    root_ = std::make_unique<Widget>(*this);
    scene_->getWorld().attachChild(root_->getSceneNode());
}

GuiManager::~GuiManager()
{
    // Leaves the list first, so setDefaultKeyboardLayout() can't reach a manager whose root is
    // already gone.
    std::vector<GuiManager*>& managers = existingGuiManagers();
    const auto it = std::find(managers.begin(), managers.end(), this);
    ORB_CHECK(it != managers.end());
    if (it != managers.end())
        managers.erase(it);
    // The widgets go before the tables they clear themselves from, and before
    // the scene that holds their nodes.
    root_.reset();
    updateListener_.reset();
}

// A failed load is logged, not passed on: the caller still gets a manager, holding whatever
// widgets were added before the exception. Only the construction of the manager itself, outside
// the try block, can throw to the caller.
std::unique_ptr<GuiManager> GuiManager::loadLayout(const std::string& name, const std::string& path)
{
    auto manager = std::make_unique<GuiManager>(name);
    try
    {
        manager->privateLoadFromXml(path);
    }
    catch (const Exception& e)
    {
        ORB_LOG_ERROR("GuiManager::loadLayout(): load failed (%s caught)",
                      boost::core::demangle(typeid(e).name()).c_str());
    }
    catch (...)
    {
        ORB_LOG_ERROR("GuiManager::loadLayout(): load failed (unknown exception caught)");
    }
    return manager;
}

void GuiManager::privateLoadFromXml(const std::string& path)
{
    ORB_CHECK(!path.empty());
    // Entered before the file is read and kept until this method ends, so a reference back to the
    // same path is caught while its widgets are being created. The overload called below then
    // finds the chain filled and adds no second entry, which would throw as a recursion.
    const LoadChainEntry entry(*this, path);
    std::unique_ptr<TiXmlDocument> document = readLayoutDocument(path, nullptr);
    privateLoadFromXml(*document->RootElement(), path);
}

// Fills an empty tree from a parsed <gui> element. Nothing is rolled back on an exception:
// children added so far stay under the root.
void GuiManager::privateLoadFromXml(const TiXmlElement& root, const std::string& path)
{
    ORB_CHECK(getNumTopmostWidgets() == 0);
    if (root.ValueStr() != "gui")
        throw ExceptionXml_InvalidRootElement(path);
    // Called directly, the layout itself starts the chain.
    const std::unique_ptr<LoadChainEntry> entry =
        loadChain_.empty() ? std::make_unique<LoadChainEntry>(*this, path) : nullptr;
    // Must come before addDependency(), which needs a listener. Replacing the old listener also
    // drops its file list, so files that the layout no longer uses are not carried over.
    updateListener_ = std::make_unique<GuiUpdateListener>(*this);
    sourcePath_ = path;
    addDependency(path);
    for (const TiXmlElement* child = root.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        // A null result is logged and the loop goes on, so one bad element does not cost the rest
        // of the layout. An <inset_stencil> without a widget is passed over silently.
        if (Widget* widget = WidgetFactory::createWidget(*child, *this, path))
            root_->addChild(widget);
        else if (child->ValueStr() != "inset_stencil")
            ORB_LOG_ERROR("GuiManager::privateLoadFromXml(): unknown or invalid widget <%s>", child->Value());
    }
}

// Marks a file or part of a file as being loaded for as long as the entry lives. When the key is
// already in the chain the constructor throws before the push, and as the destructor then does not
// run, nothing is popped by mistake.
GuiManager::LoadChainEntry::LoadChainEntry(GuiManager& manager, std::string key) : manager_(manager)
{
    key = loadChainKey(std::move(key));
    std::vector<std::string>& chain = manager_.loadChain_;
    // The exception names only the part before '#': for "ui/a.xml#row" it carries "ui/a.xml". A
    // key without '#' is reported whole, since substr() accepts npos as the length.
    if (std::find(chain.begin(), chain.end(), key) != chain.end())
        throw ExceptionXml_RecursiveReference(key.substr(0, key.find('#')));
    chain.push_back(std::move(key));
}

GuiManager::LoadChainEntry::~LoadChainEntry()
{
    // Removes the last key without looking at it, which is right only while entries are destroyed
    // in the reverse order of their creation, as scoped objects are.
    manager_.loadChain_.pop_back();
}

// Empties the tree and loads the same source again. Callbacks registered by id are kept, so they
// apply to the new widgets with the same ids. An exception from the load goes to the caller and
// skips onGuiReloaded.
void GuiManager::reload()
{
    focusedWidget_ = nullptr;
    lockedWidget_ = nullptr;
    draggedWidget_ = nullptr;
    // A key held during the reload is forgotten too, so its release is no longer swallowed by
    // handleShortcut().
    pressedShortcutKeys_.clear();
    ORB_CHECK(!sourcePath_.empty());
    hoverWidget_ = nullptr;
    // The dropped widgets take their shortcuts out of the tables themselves.
    root_->clearChildren();
    ORB_CHECK(buttonShortcuts_.empty() && checkBoxShortcuts_.empty());
    // The listener that may be running this reload is destroyed by the load.
    const std::string path = sourcePath_;
    privateLoadFromXml(path);
    managerCallbacks_.processCallbacks(&GuiManagerCallback::onGuiReloaded, *this);
}

// Adds a file to those the update listener watches. Call it only once a load has created the
// listener; otherwise the path is dropped after the check.
void GuiManager::addDependency(const std::string& path)
{
    ORB_CHECK(updateListener_);
    if (updateListener_)
        updateListener_->addFile(path);
}

void GuiManager::update(float seconds)
{
    // Widgets go first, so the scene advances with the changes they have just made to its nodes.
    root_->update(seconds, false);
    scene_->update(seconds);
}

// Takes either both coordinates or neither. A poll becomes a move only if the position differs
// from the last one: after an event at (10, 20), a poll at (10, 20) returns false and a poll at
// (11, 20) is handled as a move.
bool GuiManager::onMouseEvent(int type, std::optional<int> x, std::optional<int> y, int value)
{
    ORB_CHECK(bool(x) == bool(y));
    if (type == MET_PositionPoll)
    {
        if (x == lastX_ && y == lastY_)
            return false;
        return handleMouseEvent(MET_MouseMove, x, y, 0);
    }
    return handleMouseEvent(type, x, y, value);
}

// Tries the dragged widget, then the locked one, then the one under the pointer; the first two
// cases return before hover is touched, so hoverWidget_ stays as it was during a drag or a lock.
// The result tells whether the event was taken.
bool GuiManager::handleMouseEvent(int type, std::optional<int> x, std::optional<int> y, int value)
{
    // Any callback below may destroy this manager, so the watch is asked before members are used
    // again.
    const Liveness::Watch self = liveness_.watch();
    // An event without a position borrows the last one, or -1 if there is none. After (10, 20) the
    // first such event passes on 10 and 20; it also empties lastX_ and lastY_, so a second one
    // passes on -1 and -1.
    const int rx = x ? *x : lastX_.value_or(-1);
    const int ry = y ? *y : lastY_.value_or(-1);
    lastX_ = x;
    lastY_ = y;
    const bool hasPosition = x && y;

    // A drag swallows every event. It ends only on a left button release that has a position and
    // whose widget is allowed input.
    if (draggedWidget_)
    {
        if (hasPosition && isInputAllowed(*draggedWidget_) && type == MET_LeftButtonUp)
        {
            // The id is copied and the pointer cleared before the callbacks, which may then delete
            // the widget or start another drag.
            const std::optional<CrcString> dropped = draggedWidget_->getId();
            draggedWidget_ = nullptr;
            notifyWidgetCallbacks(dropped, &WidgetEventCallback::onDrop, *x, *y);
        }
        return true;
    }

    // The locked widget gets the event wherever the pointer is. The event counts as taken even
    // when the filter or a missing position keeps it from the widget.
    if (lockedWidget_)
    {
        if (hasPosition && isInputAllowed(*lockedWidget_))
            lockedWidget_->onMouseEvent(type, *x, *y, value);
        return true;
    }

    bool result = false;
    Widget* picked = hasPosition ? root_->pickWidget(*x, *y, false) : nullptr;
    // A widget shut out by the filter gets neither hover nor event, yet the event is reported as
    // taken, so the caller does not pass it to something behind the GUI.
    if (picked && !isInputAllowed(*picked))
    {
        picked = nullptr;
        result = true;
    }
    const Liveness::Watch pickedWatch = picked ? picked->watchLiveness() : Liveness::Watch();
    if (picked != hoverWidget_)
    {
        if (Widget* left = hoverWidget_)
        {
            // Cleared before the leave callbacks, so they see no hovered widget and the pointer
            // can't outlast the widget they may delete.
            hoverWidget_ = nullptr;
            notifyHoverChange(*left, false, rx, ry);
            if (!self.isAlive())
                return true;
        }
        // The leave callbacks may have destroyed the picked widget, so its watch is asked before
        // it becomes the hovered one.
        if (picked && pickedWatch.isAlive())
        {
            // Set before the observers run: destroying the widget clears it.
            hoverWidget_ = picked;
            notifyHoverChange(*picked, true, rx, ry);
            if (!self.isAlive())
                return true;
        }
    }
    // Asked again because the enter callbacks may have destroyed the widget too. The id is copied,
    // as onMouseEvent() may delete its own widget. The callbacks run whatever the widget answers,
    // but only its answer is returned.
    if (picked && pickedWatch.isAlive())
    {
        const std::optional<CrcString> id = picked->getId();
        result = picked->onMouseEvent(type, rx, ry, value);
        if (!self.isAlive())
            return true;
        notifyWidgetCallbacks(id, &WidgetEventCallback::onMouseEvent, rx, ry);
    }
    return result;
}

// Changes no hover state and sends nothing. A widget shut out by the input filter counts as not
// being there, although handleMouseEvent() reports its events as taken.
bool GuiManager::isMouseOverWidget(int x, int y)
{
    Widget* widget = root_->pickWidget(x, y, false);
    return widget && widget->isVisible() && widget->isMouseSensitive() && isInputAllowed(*widget);
}

// Offers the key to the locked widget, then to the focused one, then to the shortcuts, and stops
// at the first that takes it. Unlike with the mouse, a locked widget that declines lets the key go
// on.
bool GuiManager::onKeyEvent(int type, int key)
{
    if (lockedWidget_ && isInputAllowed(*lockedWidget_) && lockedWidget_->onKeyEvent(type, key))
        return true;
    if (focusedWidget_ && isInputAllowed(*focusedWidget_) && focusedWidget_->onKeyEvent(type, key))
        return true;
    return handleShortcut(type, key);
}

// Null takes the focus away. The old widget hears of the loss while focusedWidget_ still names it;
// the new one is told after the pointer has changed. Setting the same widget again sends nothing.
void GuiManager::setFocusedWidget(Widget* widget)
{
    ORB_CHECK(!widget || (widget && &widget->getGuiManager() == this));
    if (widget == focusedWidget_)
        return;
    Widget* old = focusedWidget_;
    if (old)
        old->onFocusLost();
    focusedWidget_ = widget;
    if (widget)
        widget->onFocusGained();
}

// Null releases the lock. A lock has to be released before another widget can take it.
void GuiManager::lockEventsOnWidget(Widget* widget)
{
    ORB_CHECK((lockedWidget_ == nullptr) || (widget == nullptr));
    lockedWidget_ = widget;
}

// The list counts only while allWidgetsReceiveInput is false. It matches exact widgets, so
// allowing a parent does not allow its children. An empty list with false shuts out all widgets.
void GuiManager::setInputFilter(bool allWidgetsReceiveInput, Widget* const* widgets, size_t count)
{
    inputWidgets_.assign(widgets, widgets + count);
    allWidgetsReceiveInput_ = allWidgetsReceiveInput;
}

bool GuiManager::isInputAllowed(const Widget& widget) const
{
    return allWidgetsReceiveInput_ ||
           std::find(inputWidgets_.begin(), inputWidgets_.end(), &widget) != inputWidgets_.end();
}

// The list belongs to the id, not to a widget, so a callback can be added before a widget with
// that id exists.
void GuiManager::addWidgetEventCallback(const CrcString& id, WidgetEventCallback& callback, bool owned)
{
    widgetCallbacks_[id].addCallback(callback, owned);
}

void GuiManager::removeWidgetEventCallbacks(const CrcString& id)
{
    widgetCallbacks_.erase(id);
}

void GuiManager::addAllWidgetsEventCallback(WidgetEventCallback& callback, bool owned)
{
    allWidgetCallbacks_.addCallback(callback, owned);
}

void GuiManager::addManagerCallback(GuiManagerCallback& callback, bool owned)
{
    managerCallbacks_.addCallback(callback, owned);
}

// Calls the list of this id first, then the callbacks for all widgets; a widget without an id
// reports to neither. The id and the arguments are taken by value, so they outlive a widget that a
// callback deletes.
template <class Method, class... Args>
void GuiManager::notifyWidgetCallbacks(std::optional<CrcString> id, Method method, Args... args)
{
    if (!id)
        return;
    const Liveness::Watch self = liveness_.watch();
    // Removing the id's list or destroying the manager ends its walk.
    const auto it = widgetCallbacks_.find(*id);
    if (it != widgetCallbacks_.end())
        it->second.processCallbacks(method, *id, args...);
    if (self.isAlive())
        allWidgetCallbacks_.processCallbacks(method, *id, args...);
}

// Returns the type to report, or nothing if there is no type or the widget has this event turned
// off. Asking is kept apart from notifyCommonEvent() so that it can be done while the widget
// surely exists.
std::optional<WidgetType> GuiManager::commonEventType(const Widget& widget, CommonEvent event,
                                                      std::optional<WidgetType> type)
{
    return type && widget.isCommonEventEnabled(event) ? type : std::nullopt;
}

void GuiManager::notifyCommonEvent(CommonEvent event, std::optional<WidgetType> type)
{
    if (type)
        managerCallbacks_.processCallbacks(&GuiManagerCallback::onWidgetEvent, *this, event, *type);
}

void GuiManager::notifyHoverChange(Widget& widget, bool entered, int x, int y)
{
    const Liveness::Watch self = liveness_.watch();
    const CommonEvent event = entered ? CE_MouseEnter : CE_MouseLeave;
    // Type and id are read before the widget hears of the change, since its own handler may delete
    // it. From there on only these copies are used: first for the manager callbacks, then for
    // those of the id.
    const std::optional<WidgetType> type = commonEventType(widget, event, widget.getWidgetType());
    const std::optional<CrcString> id = widget.getId();
    if (entered)
        widget.onMouseEnter();
    else
        widget.onMouseLeave();
    if (!self.isAlive())
        return;
    notifyCommonEvent(event, type);
    if (self.isAlive())
        notifyWidgetCallbacks(id, entered ? &WidgetEventCallback::onMouseEnter : &WidgetEventCallback::onMouseLeave, x,
                              y);
}

// A click without a type skips the manager callbacks but still reaches those registered by id.
void GuiManager::onWidgetClick(Widget& widget, std::optional<WidgetType> type)
{
    const Liveness::Watch self = liveness_.watch();
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the event may delete the widget
    const std::optional<CrcString> id = widget.getId();
    notifyCommonEvent(CE_Click, commonEventType(widget, CE_Click, type));
    if (self.isAlive())
        notifyWidgetCallbacks(id, &WidgetEventCallback::onClick);
}

void GuiManager::onWidgetChange(Widget& widget, WidgetType type)
{
    const Liveness::Watch self = liveness_.watch();
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the event may delete the widget
    const std::optional<CrcString> id = widget.getId();
    notifyCommonEvent(CE_ChangeValue, commonEventType(widget, CE_ChangeValue, type));
    if (self.isAlive())
        notifyWidgetCallbacks(id, &WidgetEventCallback::onChanged);
}

void GuiManager::onWidgetStateChange(const CrcString& id)
{
    notifyWidgetCallbacks(id, &WidgetEventCallback::onStateChanged);
}

// Only one drag can run at a time. The pointer is set before the callbacks, and from then on
// handleMouseEvent() swallows the mouse events until the button is released or the widget is
// forgotten.
void GuiManager::onWidgetDrag(Widget& widget, bool needAutoMove)
{
    ORB_CHECK(!needAutoMove);
    ORB_CHECK(!draggedWidget_);
    draggedWidget_ = &widget;
    notifyWidgetCallbacks(widget.getId(), &WidgetEventCallback::onDragStart);
}

// Clears every plain pointer this manager keeps to the widget: the four current references, the
// input filter and both shortcut tables. It has to run before the widget's memory goes; a new
// member that points to widgets must be cleared here as well.
void GuiManager::forgetWidget(const Widget& widget)
{
    for (Widget** reference : {&hoverWidget_, &focusedWidget_, &lockedWidget_, &draggedWidget_})
        if (*reference == &widget)
            *reference = nullptr;
    std::erase(inputWidgets_, &widget);
    for (ShortcutTable* table : {&buttonShortcuts_, &checkBoxShortcuts_})
        std::erase_if(*table, [&](const auto& entry) { return entry.second.widget == &widget; });
}

// Uses the locale that was global when the manager was created, as a default-built std::locale
// copies that one.
int GuiManager::lowerCase(int value) const
{
    return int(std::use_facet<std::ctype<wchar_t>>(locale_).tolower(wchar_t(value)));
}

// Makes character shortcuts ignore case: 'S' (83) and 's' (115) both become 115. Key codes stay as
// they are. The tables hold only such normalized keys, so each lookup must normalize too.
Shortcut GuiManager::normalized(Shortcut shortcut) const
{
    if (shortcut.kind == Shortcut::Character)
        shortcut.value = lowerCase(shortcut.value);
    return shortcut;
}

// The first widget to take a shortcut keeps it: a second widget is refused with a log entry, while
// the same widget registering again changes nothing.
void GuiManager::registerShortcut(ShortcutTable& table, ShortcutTarget& target, Shortcut shortcut, const char* function,
                                  const char* what)
{
    shortcut = normalized(shortcut);
    Widget& widget = target.getShortcutWidget();
    const auto it = table.find(shortcut);
    if (it == table.end())
    {
        // Shortcuts need an id because fireShortcut() checks for one. A widget still loading its
        // template is let through, as its id may not be set yet.
        if (!widget.getId() && !widget.isLoadingTemplate())
        {
            ORB_LOG_ERROR("GuiManager::%s: can't register a shortcut to %s which has no id!", function, what);
            return;
        }
        table.emplace(shortcut, ShortcutEntry{&target, &widget});
    }
    else if (it->second.widget != &widget)
    {
        ORB_LOG_ERROR("GuiManager::%s: %s is already a shortcut for another %s!", function,
                      shortcutKeyName(shortcut).c_str(), what);
    }
}

// Removes the entry only if it belongs to this widget, so a widget that was refused a shortcut
// can't take it from the owner.
void GuiManager::unregisterShortcut(ShortcutTable& table, ShortcutTarget& target, Shortcut shortcut,
                                    const char* function, const char* what)
{
    shortcut = normalized(shortcut);
    const auto it = table.find(shortcut);
    if (it != table.end() && it->second.widget == &target.getShortcutWidget())
        table.erase(it);
    else
        ORB_LOG_ERROR("GuiManager::%s: %s is not a shortcut for specified %s!", function,
                      shortcutKeyName(shortcut).c_str(), what);
}

void GuiManager::registerButtonShortcut(ShortcutTarget& button, Shortcut shortcut)
{
    registerShortcut(buttonShortcuts_, button, shortcut, "registerButtonShortcut", "button");
}

void GuiManager::unregisterButtonShortcut(ShortcutTarget& button, Shortcut shortcut)
{
    unregisterShortcut(buttonShortcuts_, button, shortcut, "unregisterButtonShortcut", "button");
}

void GuiManager::registerCheckBoxShortcut(ShortcutTarget& checkBox, Shortcut shortcut)
{
    registerShortcut(checkBoxShortcuts_, checkBox, shortcut, "registerCheckBoxShortcut", "check box");
}

void GuiManager::unregisterCheckBoxShortcut(ShortcutTarget& checkBox, Shortcut shortcut)
{
    unregisterShortcut(checkBoxShortcuts_, checkBox, shortcut, "unregisterCheckBoxShortcut", "check box");
}

// Returns false without firing if the widget is hidden, disabled for shortcuts or filtered out, so
// that the caller can go on looking.
bool GuiManager::fireShortcut(const ShortcutEntry& entry, int type, int key)
{
    Widget& widget = *entry.widget;
    if (!widget.isVisible() || !entry.target->isShortcutEnabled() || !isInputAllowed(widget))
        return false;
    // Remembers the key so that its release is taken as well; character events have no release and
    // are not stored. This is done before the target runs, because its action may reload the
    // layout and invalidate the entry.
    if (type == KET_KeyDown)
        pressedShortcutKeys_.insert(key);
    ORB_CHECK(widget.getId());
    entry.target->fireShortcut();
    return true;
}

bool GuiManager::handleShortcut(int type, int key)
{
    // Key codes are looked up as they come: lower-casing them would turn
    // the codes of P to Z into those of F1 to F11.
    const Shortcut shortcut =
        type == KET_Char ? Shortcut{Shortcut::Character, lowerCase(key)} : Shortcut{Shortcut::KeyCode, key};
    // A release is taken only if its press fired a shortcut: after key 65 has fired, its first
    // release returns true and a further one false.
    if (type == KET_KeyUp)
    {
        if (pressedShortcutKeys_.erase(key))
            return true;
        return false;
    }
    // Buttons come before check boxes. The same shortcut may stand in both tables, and the check
    // box gets its turn when the button can't fire.
    const auto button = buttonShortcuts_.find(shortcut);
    if (button != buttonShortcuts_.end() && fireShortcut(button->second, type, key))
        return true;
    const auto checkBox = checkBoxShortcuts_.find(shortcut);
    return checkBox != checkBoxShortcuts_.end() && fireShortcut(checkBox->second, type, key);
}

std::string GuiManager::getEffectiveKeyboardLayout() const
{
    return keyboardLayout_ ? *keyboardLayout_ : getDefaultKeyboardLayout();
}

std::string GuiManager::getDefaultKeyboardLayout()
{
    return defaultKeyboardLayout().value_or(std::string());
}

// Tells only the managers that have no layout of their own, since the others do not follow the
// default. An unset default equals no string, so the first call notifies even for an empty name.
void GuiManager::setDefaultKeyboardLayout(const std::string& name)
{
    std::optional<std::string>& current = defaultKeyboardLayout();
    if (current == name)
        return;
    const std::string old = current.value_or(std::string());
    // Stored before the widgets are told, so one that asks for the effective layout during the
    // notification gets the new name.
    current = name;
    for (GuiManager* manager : existingGuiManagers())
        if (!manager->keyboardLayout_)
            manager->root_->notifyKeyboardLayoutChange(old, name);
}

std::wstring GuiManager::getEffectiveAlphabet() const
{
    return alphabet_ ? *alphabet_ : getDefaultAlphabet();
}

std::wstring GuiManager::getDefaultAlphabet()
{
    return defaultAlphabet().value_or(basicAlphabet());
}

// Unlike the keyboard layout, a new alphabet is not announced to the widgets; they see it when
// they next ask.
void GuiManager::setDefaultAlphabet(const std::wstring& alphabet)
{
    defaultAlphabet() = alphabet;
}

std::wstring GuiManager::makeAlphabet(bool includeBasic, const std::wstring& extra)
{
    std::wstring alphabet = extra;
    if (includeBasic)
        alphabet += basicAlphabet();
    // Sorting brings equal characters together, which unique() needs to drop the repeats: "cabca"
    // becomes "aabcc" and then "abc". The result is in order of character code, not in the order
    // given.
    std::sort(alphabet.begin(), alphabet.end());
    alphabet.erase(std::unique(alphabet.begin(), alphabet.end()), alphabet.end());
    return alphabet;
}

LocalizerPtr GuiManager::getDefaultLocalizer()
{
    return defaultLocalizer();
}

void GuiManager::setDefaultLocalizer(LocalizerPtr localizer)
{
    // Existing managers are not visited; the constructor is where a manager picks up the default.
    defaultLocalizer() = std::move(localizer);
}

size_t GuiManager::getNumTopmostWidgets() const
{
    return root_->getNumChildren();
}

// This is the live list, not a copy: creating or destroying a manager while walking it invalidates
// the iterators.
const std::vector<GuiManager*>& GuiManager::getExistingGuiManagers()
{
    return existingGuiManagers();
}
}
