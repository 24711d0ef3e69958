#pragma once

#include "game/src/spec/location/location.h"

#include "fini/event.h"
#include "fini/state_impl.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Gamecore
{
class Inventory;
}
namespace Gui
{
class Button;
class GuiManager;
class Image;
class Label;
}

namespace FsmStates
{
// The developer's grid of every item the game describes, a page of 36 at a
// time: a click gives the item, or takes it back once the player holds all
// of it. It lives as long as the location and keeps its page; its open
// state shows it.
class ItemSelector : public Fini::DefaultState<Location, ItemSelector, 6>
{
public:
    static constexpr const char* layout = "/location_selector/item_selector.gui";
    static constexpr std::size_t cellCount = 36;

    // Redraws the cells once the gameplay state has changed the inventory.
    struct EventRefresh : Fini::EventTyped<EventRefresh>
    {
    };

    ItemSelector();
    ~ItemSelector() override;

    static void declare(Fini::StateDesc& desc);

    Gui::GuiManager& getGui() const { return *gui_; }
    const std::vector<std::string>& getItems() const { return items_; }
    std::uint32_t getStartIndex() const { return startIndex_; }
    Gui::Image& getImage(std::size_t cell) const { return *images_[cell]; }
    Gui::Button& getButton(std::size_t cell) const { return *buttons_[cell]; }
    Gui::Label& getLabel(std::size_t cell) const { return *labels_[cell]; }

    // Shows the page's items with their pictures, titles and whether the
    // player holds all of them; hides the cells past the end.
    void refresh();

    void onClickItem(std::size_t cell);
    void onPrevClicked();
    void onNextClicked();
    void onRemoveAllClicked();

    Fini::Result react(const EventRefresh& event);

private:
    void layOutCells();
    void showItem(std::size_t cell, const std::string& item);
    void hideCell(std::size_t cell);
    // One of the layout's own buttons, null when it lacks it.
    Gui::Button* findLayoutButton(const char* id) const;
    template <class F>
    void onClick(const std::string& id, F reaction);

    Gamecore::Inventory& inventory_;
    std::unique_ptr<Gui::GuiManager> gui_;
    std::vector<std::string> items_;
    std::array<Gui::Image*, cellCount> images_{};
    std::array<Gui::Button*, cellCount> buttons_{};
    std::array<Gui::Label*, cellCount> labels_{};
    Gui::Button* prevButton_ = nullptr;
    Gui::Button* nextButton_ = nullptr;
    Gui::Button* removeAllButton_ = nullptr;
    std::uint32_t startIndex_ = 0;
};
}
