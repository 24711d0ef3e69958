#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/item_selector.h"

#include "fini/state_impl.h"

namespace Gui
{
class GuiManager;
}

namespace FsmStates
{
// The item selector shown over the location. The location offers it input
// first, so it takes every key, click and cursor question while open.
class ItemSelectorOpen : public Fini::State<ItemSelector, ItemSelectorOpen, 0>
{
public:
    static constexpr const char* ownerName = "_location_selector_";

    ItemSelectorOpen();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);

private:
    ItemSelector& selector_;
    Gui::GuiManager& gui_;
};
}
