/*
 * Shows the storyline element at the journal's current index as a page over a common layout
 * holding the turn buttons, bookmarks and page number. The index lives in the journal; shownIndex_
 * and pageBuilt_ record which element the page on hand was built for. Choosing a marker moves the
 * index and refreshes the buttons and number, while the page itself waits for the next update,
 * where refreshPage() compares the two. Map changes and refresh() clear pageBuilt_ when there is
 * no page, so the lookup runs once more. The widget pointers are borrowed from guiBase_ and are
 * looked up again after its layout reloads.
 */
#include "game/src/spec/journal/modes/journal_mode_story.h"

#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/journal/gamecore/maps/map_marker_config.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/logger/logger.h"

#include <string>

namespace FsmStates
{
namespace
{
// In the order of the PageButton enum, since saveWidgets() stores the button of id i at
// pageButtons_[i].
const std::array<CrcString, 4> pageButtonIds = {CrcString("btn_back"), CrcString("btn_back_hl"), CrcString("btn_fwd"),
                                                CrcString("btn_fwd_hl")};
const CrcString bookmarkFirstPageId("bookmark_first_page");
const CrcString bookmarkNextPagesId("bookmark_next_pages");
const CrcString numerationId("lbl_numeration");

// Accepts null because a widget the layout lacks is logged by saveWidgets() and left null.
void setVisible(Gui::Widget* widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}
}

JournalModeStory::JournalModeStory(JournalModeHost& host)
    : JournalMode(JMT_Story, host), guiBase_(Gui::GuiManager::loadLayout("journal_story_common", baseLayout))
{
    for (int id = 0; id < Gamecore::mapCount; ++id)
        getJournal().getMap(id).addCallback(*this);
    guiBase_->addManagerCallback(*this);
    // Must precede the refreshes below, which work through the pointers saved here.
    saveWidgets();
    refreshPageButtons();
    refreshNumeration();
    refreshPage();
}

JournalModeStory::~JournalModeStory() = default;

void JournalModeStory::saveWidgets()
{
    const LoggerPrefix prefix("%s::saveButtons()", className().c_str());
    Gui::Widget& root = guiBase_->getRootWidget();
    for (std::size_t i = 0; i < pageButtonIds.size(); ++i)
    {
        // A widget that exists but is not a button also ends up null, and is logged as not found.
        pageButtons_[i] = dynamic_cast<Gui::Button*>(root.findWidget(pageButtonIds[i], false));
        if (!pageButtons_[i])
            ORB_LOG_ERROR("button '%s' not found", pageButtonIds[i].text.c_str());
    }
    const auto find = [&root](const CrcString& id) {
        Gui::Widget* widget = root.findWidget(id, false);
        if (!widget)
            ORB_LOG_ERROR("widget '%s' not found", id.text.c_str());
        return widget;
    };
    bookmarkFirstPage_ = find(bookmarkFirstPageId);
    bookmarkNextPages_ = find(bookmarkNextPagesId);
    numeration_ = dynamic_cast<Gui::Label*>(root.findWidget(numerationId, false));
    if (!numeration_)
        ORB_LOG_ERROR("widget '%s' not found", numerationId.text.c_str());
}

bool JournalModeStory::setCurrentMarker(int mapId, const std::string& markerName)
{
    const char* mapName = Gamecore::getMapNameById(Gamecore::MapId(mapId));
    ORB_LOG_NOTICE("%s::setCurrentMarker(): map '%s', marker '%s'", className().c_str(), mapName, markerName.c_str());
    Gamecore::Journal& journal = getJournal();
    // An element that is not found falls back to the last one: index 4 of five, or 0 when the
    // storyline is empty.
    std::optional<unsigned> index = journal.findStorylineElement(mapId, markerName);
    if (!index)
    {
        ORB_LOG_ERROR("%s::setCurrentMarker(): marker '%s' from map '%s' not found in full storyline list",
                      className().c_str(), markerName.c_str(), mapName);
        const std::size_t count = journal.getStoryline().size();
        index = count ? unsigned(count - 1) : 0u;
    }
    if (*index == shownIndex_)
        return false;
    journal.setCurrentStoryIndex(*index);
    refreshPageButtons();
    refreshNumeration();
    return true;
}

// Picks at most one button of each plain and highlighted pair. At index 2 of five with element 4
// unread, Back is plain, Forward is highlighted and the later pages' bookmark shows. With an empty
// storyline no button shows, just the first page's bookmark.
void JournalModeStory::refreshPageButtons()
{
    Gamecore::Journal& journal = getJournal();
    const std::vector<Gamecore::Journal::MapMarkerDef>& storyline = journal.getStoryline();
    const std::size_t current = journal.getCurrentStoryIndex();
    const bool previous = current > 0;
    // Adding to the index, not subtracting from the size, keeps this false for an empty storyline,
    // where size() - 1 would wrap.
    const bool next = current + 1 < storyline.size();
    bool unreadBefore = false;
    bool unreadAfter = false;
    for (std::size_t i = 0; i < storyline.size(); ++i)
        if (i != current && journal.isUnreadMarker(storyline[i].mapId_, storyline[i].markerName_))
            (i < current ? unreadBefore : unreadAfter) = true;
    setVisible(pageButtons_[PB_Back], previous && !unreadBefore);
    setVisible(pageButtons_[PB_BackHighlighted], previous && unreadBefore);
    setVisible(pageButtons_[PB_Forward], next && !unreadAfter);
    setVisible(pageButtons_[PB_ForwardHighlighted], next && unreadAfter);
    setVisible(bookmarkFirstPage_, !previous);
    setVisible(bookmarkNextPages_, previous);
}

void JournalModeStory::refreshNumeration()
{
    // The index counts from 0 and the label from 1, so index 0 reads "1".
    if (numeration_)
        numeration_->setText(std::to_wstring(getJournal().getCurrentStoryIndex() + 1));
}

void JournalModeStory::refreshPage()
{
    const unsigned current = getJournal().getCurrentStoryIndex();
    // Built once per element, also when it has no page: a per-frame retry
    // would only repeat the same lookup.
    if (pageBuilt_ && current == shownIndex_)
        return;
    shownIndex_ = current;
    pageBuilt_ = true;
    // Dropped before the lookup, so an element without a layout leaves no page of the previous
    // element behind.
    page_.reset();
    if (const std::string* zoom = findZoomLayout(current))
    {
        page_ = createPage("journal_story_content", *zoom);
        hideCompleted(*page_);
    }
    refreshPageButtons();
}

// Null when the index is past the end, the marker is not listed or it has no zoom layout. The
// pointer leads into the marker's config and is not a copy.
const std::string* JournalModeStory::findZoomLayout(unsigned index) const
{
    const std::vector<Gamecore::Journal::MapMarkerDef>& storyline = getJournal().getStoryline();
    if (index >= storyline.size())
        return nullptr;
    const Gamecore::MapMarkerConfig* marker = findListedMarker(storyline[index].mapId_, storyline[index].markerName_);
    return marker && marker->zoom_ ? &*marker->zoom_ : nullptr;
}

void JournalModeStory::forEachGui(const GuiVisitor& visitor)
{
    visitor(*guiBase_);
    if (page_)
        visitor(*page_);
}

void JournalModeStory::refresh()
{
    refreshPageButtons();
    refreshNumeration();
    // A note may have come where no page was.
    if (!page_)
        pageBuilt_ = false;
}

void JournalModeStory::loadCurrentResources()
{
    if (const std::string* zoom = findZoomLayout(getJournal().getCurrentStoryIndex()))
        loadLayoutResources(*zoom);
}

void JournalModeStory::loadNeighbourResources()
{
    const unsigned current = getJournal().getCurrentStoryIndex();
    // At index 0 there is no previous element and the unsigned subtraction would wrap. The next
    // element needs no such guard, as findZoomLayout() returns null past the end.
    if (current > 0)
        if (const std::string* zoom = findZoomLayout(current - 1))
            loadLayoutResources(*zoom);
    if (const std::string* zoom = findZoomLayout(current + 1))
        loadLayoutResources(*zoom);
}

void JournalModeStory::onGuiReloaded(Gui::GuiManager& manager)
{
    ORB_CHECK_AS(&manager == guiBase_.get(), "&guiManager == guiBase_.get()");
    saveWidgets();
}

// The screen hears its layout only for reloads; the journal plays the sounds.
void JournalModeStory::onWidgetEvent(Gui::GuiManager&, Gui::CommonEvent, Gui::WidgetType) {}

void JournalModeStory::onMapChanged(Gamecore::Map&)
{
    // The change may have altered which markers are unread, and so which buttons are highlighted.
    // A page already built is kept.
    refreshPageButtons();
    if (!page_)
        pageBuilt_ = false;
}

void JournalModeStory::updateImpl(float seconds)
{
    // Comes first so that a page built now is updated in the same call.
    refreshPage();
    updateGui(guiBase_.get(), seconds);
    updateGui(page_.get(), seconds);
}
}
