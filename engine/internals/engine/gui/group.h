#pragma once

#include "engine/internals/engine/gui/widget.h"

namespace Gui
{
// Draws nothing; only holds its child widgets. Layout element "group".
class Group : public Widget
{
public:
    Group(GuiManager& manager, const std::optional<CrcString>& id);
};
}
