#pragma once

#include "game/src/spec/journal/gamecore/maps/map_callback.h"
#include "game/src/spec/journal/modes/journal_mode.h"

#include "engine/internals/engine/gui/gui_callbacks.h"

#include <array>
#include <memory>
#include <string>

namespace Gui
{
class Button;
class GuiManager;
class Label;
class Widget;
}

namespace FsmStates
{
// The story notes collected, one page at a time, with the buttons that turn
// back and forward (highlighted where unread notes lie that way), the
// bookmarks of the first and the later pages and the page's number.
class JournalModeStory : public JournalMode, public Gui::GuiManagerCallback, public Gamecore::MapCallback
{
public:
    static constexpr const char* baseLayout = "maps/_story_common.gui";

    enum PageButton : int
    {
        PB_Back = 0,
        PB_BackHighlighted = 1,
        PB_Forward = 2,
        PB_ForwardHighlighted = 3,
    };

    explicit JournalModeStory(JournalModeHost& host);
    ~JournalModeStory() override;

    // True when the element differs from the page now built; the page
    // follows at the next update. An element not in the storyline picks the
    // last one.
    bool setCurrentMarker(int mapId, const std::string& markerName);
    void saveWidgets();
    void refreshPageButtons();
    void refreshNumeration();
    void refreshPage();

    unsigned getShownIndex() const { return shownIndex_; }
    Gui::GuiManager& getBase() const { return *guiBase_; }
    Gui::GuiManager* getPage() const { return page_.get(); }
    // Null when the layout lacks it.
    Gui::Button* getPageButton(PageButton which) const { return pageButtons_[which]; }

    void forEachGui(const GuiVisitor& visitor) override;
    void refresh() override;
    void loadCurrentResources() override;
    void loadNeighbourResources() override;

    void onGuiReloaded(Gui::GuiManager& manager) override;
    void onWidgetEvent(Gui::GuiManager& manager, Gui::CommonEvent event, Gui::WidgetType type) override;
    void onMapChanged(Gamecore::Map& map) override;

protected:
    void updateImpl(float seconds) override;

private:
    // The zoom layout of storyline element index, when there is one.
    const std::string* findZoomLayout(unsigned index) const;

    unsigned shownIndex_ = 0;
    // The page of shownIndex_ was built, with or without a layout.
    bool pageBuilt_ = false;
    std::unique_ptr<Gui::GuiManager> guiBase_;
    std::unique_ptr<Gui::GuiManager> page_;
    std::array<Gui::Button*, 4> pageButtons_{};
    Gui::Widget* bookmarkFirstPage_ = nullptr;
    Gui::Widget* bookmarkNextPages_ = nullptr;
    Gui::Label* numeration_ = nullptr;
};
}
