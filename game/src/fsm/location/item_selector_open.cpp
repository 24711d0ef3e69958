/*
 * Runs the item selector's GUI while it is shown: it passes on mouse events and frame time,
 * renders the scene's camera and answers the cursor questions. Reactions to input return handled,
 * which keeps it from the location, while Render and Update return unhandled so that those events
 * go on. The state owns no widgets; it works through references to its parent and the parent's
 * GUI.
 */
#include "game/src/fsm/location/item_selector_open.h"

#include "game/src/fsm/location/item_selector_closed.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/state_registration.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<ItemSelectorOpen> itemSelectorOpenRegistration;
}

ItemSelectorOpen::ItemSelectorOpen() : selector_(ancestor<ItemSelector>()), gui_(selector_.getGui())
{
    // The first frame drawn already shows the inventory as it is now.
    selector_.refresh();
    // A step of zero time lets the GUI take in the refreshed cells without moving its time on.
    gui_.update(0.0f);
}

void ItemSelectorOpen::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<ItemSelectorOpen, FsmEvents::KeyboardEvent, FsmEvents::MouseEvent, FsmEvents::Render,
                       FsmEvents::Update, FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip>(desc);
}

Fini::Result ItemSelectorOpen::react(const FsmEvents::KeyboardEvent& event)
{
    // Development mode is not asked for again here, so an open selector can be closed even if the
    // mode has been switched off.
    if (event.kind == FsmEvents::KeyboardEvent::KeyDown && event.key == ItemSelectorClosed::toggleKey)
        return transit<ItemSelectorClosed>();
    return Fini::Result::handled();
}

Fini::Result ItemSelectorOpen::react(const FsmEvents::MouseEvent& event)
{
    gui_.onMouseEvent(event.kind, event.x, event.y, 0);
    return Fini::Result::handled();
}

Fini::Result ItemSelectorOpen::react(const FsmEvents::Render&)
{
    if (SceneCamera* camera = gui_.getScene().getCamera())
        camera->render(1.0f);
    return Fini::Result::unhandled();
}

Fini::Result ItemSelectorOpen::react(const FsmEvents::Update& event)
{
    gui_.update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result ItemSelectorOpen::react(const FsmEvents::UpdateCursor& event)
{
    *event.cursor = CrcString("idle");
    return Fini::Result::handled();
}

Fini::Result ItemSelectorOpen::react(const FsmEvents::UpdateCursorTooltip& event)
{
    // Both outputs are written, so no earlier answer is left in them.
    event.tooltip->reset();
    *event.text = ownerName;
    return Fini::Result::handled();
}
}
