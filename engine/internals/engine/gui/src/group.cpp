/*
 * Registers the "group" element with the widget factory; its constructor only passes its arguments
 * to Widget.
 */
#include "engine/internals/engine/gui/group.h"

#include "engine/internals/engine/gui/widget_factory.h"

namespace Gui
{
namespace
{
const WidgetFactory::Registration groupRegistration("group", &WidgetFactory::create<Group>);
} // namespace

Group::Group(GuiManager& manager, const std::optional<CrcString>& id) : Widget(manager, id) {}
}
