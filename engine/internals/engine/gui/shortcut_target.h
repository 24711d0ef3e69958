#pragma once

namespace Gui
{
class Widget;

// What the manager's shortcut tables need of a button or a check box.
class ShortcutTarget
{
public:
    virtual Widget& getShortcutWidget() = 0;
    // False while the widget's own state is disabled.
    virtual bool isShortcutEnabled() const = 0;
    // A button clicks itself through the manager; a check box toggles.
    virtual void fireShortcut() = 0;

protected:
    ~ShortcutTarget() = default;
};
}
