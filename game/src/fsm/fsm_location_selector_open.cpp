/*
 * Shows one page of the game's locations in a GUI layout and turns clicks into posted events. The
 * constructor loads the layout, reads the start index from the state machine's parameters and
 * fills the widgets once; nothing refills them later. Paging therefore stores a new start index in
 * the parameters and posts Reset, whose reaction transits to this same state, so that the
 * constructor builds the next page. A click on a location posts the move and then EventClose,
 * which leads to LocationSelectorClosed.
 */
#include "game/src/fsm/fsm_location_selector_open.h"

#include "game/src/fsm/fsm_location_selector_closed.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/game.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/wide_text.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<LocationSelectorOpen> locationSelectorOpenRegistration;

// The location file as the game's folder names it.
std::string entryOf(const Gamecore::Model& model, const std::string& path)
{
    const std::string& root = model.getRootPath();
    // The separator test keeps a root "data" from matching "database/a.xml", while "data/a.xml"
    // becomes "a.xml". A path outside the root is returned whole.
    if (!root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
        (path[root.size()] == '/' || path[root.size()] == '\\'))
        return path.substr(root.size() + 1);
    return path;
}

std::vector<std::string> entriesOf(const Gamecore::Model& model)
{
    std::vector<std::string> entries;
    model.forEachLocation(
        [&](Gamecore::LocationBase& location) { entries.push_back(entryOf(model, location.getPath())); });
    return entries;
}

std::string currentEntryOf(const Gamecore::Model& model)
{
    const Gamecore::LocationBase* current = model.findLocation(model.getCurrentLocationName());
    // Without a current location the entry is an empty string.
    return current ? entryOf(model, current->getPath()) : std::string();
}

std::string pagePlace(const char* prefix, std::size_t i)
{
    // Room for two digits and the terminator, so places up to 99 fit: prefix "button" and place 3
    // give "button03".
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02u", static_cast<unsigned>(i));
    return prefix + std::string(digits);
}
}

// list_ is built through game_, so game_ has to stay declared before list_ in the class.
LocationSelectorOpen::LocationSelectorOpen()
    : gameplay_(ancestor<Gameplay>()), game_(ancestor<Game>()),
      list_(entriesOf(game_.getModel()), currentEntryOf(game_.getModel()))
{
    gameplay_.setLocationSelectorOpen(true);
    gui_ = loadLayoutAtOnce(layout);
    // Without parameters the page starts at 0, and a negative index is raised to 0 before the cast
    // to an unsigned type.
    if (const Parameters* parameters = getFsm().getParameters<Parameters>())
        startLocation_ = static_cast<std::size_t>(std::max<std::int32_t>(parameters->startLocation, 0));
    // Comes last because it needs both the loaded layout and the start index.
    showPage();
}

LocationSelectorOpen::~LocationSelectorOpen()
{
    gameplay_.setLocationSelectorOpen(false);
}

void LocationSelectorOpen::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<LocationSelectorOpen, FsmEvents::KeyboardEvent, FsmEvents::MouseEvent, FsmEvents::Render,
                       FsmEvents::Update, FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip, Reset, EventClose>(
        desc);
}

Gui::Widget* LocationSelectorOpen::findWidget(const std::string& id) const
{
    // Ids are compared as CrcString values, so the wanted text is converted once before the loop.
    const CrcString wanted(id.c_str());
    for (Gui::Widget* widget : gui_->getRootWidget().getChildren())
        if (widget->getId() == wanted)
            return widget;
    return nullptr;
}

template <class F>
void LocationSelectorOpen::onClick(const std::string& id, F reaction)
{
    gui_->addWidgetEventCallback(CrcString(id.c_str()), *new Gui::WidgetClickReaction<F>(std::move(reaction)), true);
}

void LocationSelectorOpen::showPage()
{
    for (std::size_t i = 0; i < LocationSelectorList::pageSize; ++i)
    {
        // Slot i shows list entry n: with a start of 20, slot 3 shows entry 23.
        const std::size_t n = startLocation_ + i;
        Gui::Widget* button = findWidget(pagePlace("button", i));
        auto* label = dynamic_cast<Gui::Label*>(findWidget(pagePlace("label", i)));
        // The last page may be partly filled; buttons past the end of the list are hidden and get
        // no reaction.
        if (n >= list_.size())
        {
            if (button)
                button->setVisible(false);
        }
        else if (button && label)
        {
            label->setText(WideText::fromUtf8(list_.text(n)));
            // n is captured by value, since each slot's reaction must keep its own index after the
            // loop has moved on.
            onClick(pagePlace("button", i), [this, n] { onClickLocation(n); });
        }
    }
    if (Gui::Widget* next = findWidget("next"))
    {
        if (list_.hasPageAfter(startLocation_))
            onClick("next", [this] { onNextClicked(); });
        else
            next->setVisible(false);
    }
    if (Gui::Widget* prev = findWidget("prev"))
    {
        if (LocationSelectorList::hasPageBefore(startLocation_))
            onClick("prev", [this] { onPrevClicked(); });
        else
            prev->setVisible(false);
    }
}

void LocationSelectorOpen::onClickLocation(std::size_t n)
{
    // Puts back the root that entryOf cut off, adding a separator where the root lacks one.
    std::string path = game_.getModel().getRootPath();
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    postEvent(LocationEvents::GotoLocation(path + list_.entry(n), true, false));
    postEvent(EventClose());
}

void LocationSelectorOpen::onNextClicked()
{
    // The "next" button gets its reaction only when another page exists, so a click on it should
    // satisfy this.
    ORB_CHECK(startLocation_ + LocationSelectorList::pageSize < list_.size());
    // The parameters live in the state machine and so outlast this state object. With a page size
    // of 10, a start of 10 becomes 20.
    getFsm().setParameters(Parameters{static_cast<std::int32_t>(startLocation_ + LocationSelectorList::pageSize)});
    postEvent(Reset());
}

void LocationSelectorOpen::onPrevClicked()
{
    // The index is unsigned: a start below the page size would wrap round to a huge number in the
    // subtraction.
    ORB_CHECK(startLocation_ >= LocationSelectorList::pageSize);
    getFsm().setParameters(Parameters{static_cast<std::int32_t>(startLocation_ - LocationSelectorList::pageSize)});
    postEvent(Reset());
}

Fini::Result LocationSelectorOpen::react(const FsmEvents::KeyboardEvent& event)
{
    // Closing does not test devMode_. All other key events count as handled while the list is
    // open.
    if (event.kind == FsmEvents::KeyboardEvent::KeyDown && event.key == LocationSelectorClosed::toggleKey)
        return transit<LocationSelectorClosed>();
    return Fini::Result::handled();
}

Fini::Result LocationSelectorOpen::react(const FsmEvents::MouseEvent& event)
{
    gui_->onMouseEvent(event.kind, event.x, event.y, 0);
    return Fini::Result::handled();
}

Fini::Result LocationSelectorOpen::react(const FsmEvents::Render&)
{
    if (SceneCamera* camera = gui_->getScene().getCamera())
        camera->render(1.0f);
    // Render and Update are reported as unhandled, unlike the input and cursor events.
    return Fini::Result::unhandled();
}

Fini::Result LocationSelectorOpen::react(const FsmEvents::Update& event)
{
    gui_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result LocationSelectorOpen::react(const FsmEvents::UpdateCursor& event)
{
    *event.cursor = CrcString("idle");
    return Fini::Result::handled();
}

Fini::Result LocationSelectorOpen::react(const FsmEvents::UpdateCursorTooltip& event)
{
    event.tooltip->reset();
    *event.text = ownerName;
    return Fini::Result::handled();
}

Fini::Result LocationSelectorOpen::react(const Reset&)
{
    // Transit to the same state: the constructor runs again and reads the parameters set by the
    // paging methods.
    return transit<LocationSelectorOpen>();
}

Fini::Result LocationSelectorOpen::react(const EventClose&)
{
    return transit<LocationSelectorClosed>();
}
}
