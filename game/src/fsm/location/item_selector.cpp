/*
 * Fills a fixed grid of picture, button and caption cells from the inventory's item descriptions
 * and turns clicks into inventory events. The constructor builds the widgets and copies the item
 * names once; after that paging only moves startIndex_, and refresh maps cell c to item
 * startIndex_ + c. A click does not change the inventory here: it posts an add or remove event
 * followed by EventRefresh, whose reaction redraws the page from the inventory's new state.
 */
#include "game/src/fsm/location/item_selector.h"

#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/spec/game.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/renderable_resource.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/wide_text.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdio>
#include <utility>

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<ItemSelector> itemSelectorRegistration;
}

// Named, not anonymous: a unity build compiles this beside other states.
namespace ItemSelectorLayout
{
constexpr const char* normalView = "location_selector/but_normal";
constexpr const char* hoverView = "location_selector/but_hover";
constexpr const char* captionFont = "/menu_tip_small";
constexpr int cellWidth = 105;
constexpr int rowHeight = 135;
constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
// Captions in front of pictures in front of buttons; the layout's backdrop behind them all.
constexpr float imageDepth = 0.1f;
constexpr float buttonDepth = 0.2f;

std::string cellButtonId(std::size_t cell)
{
    // At least two digits: cell 7 gives button_item_07, cell 35 gives button_item_35. The buffer
    // has room for the largest unsigned as well.
    char id[32];
    std::snprintf(id, sizeof id, "button_item_%02u", static_cast<unsigned>(cell));
    return id;
}

// The picture at once: a cell sized from a picture still loading would be empty.
TexturePtr loadPictureAtOnce(const std::string& path)
{
    TextureMan& textures = *TextureMan::instance();
    // The earlier mode is put back afterwards, so a caller that was already loading synchronously
    // stays that way.
    const bool async = textures.isAsyncLoading();
    textures.setAsyncLoading(false);
    TexturePtr texture = textures.loadResource(path);
    textures.setAsyncLoading(async);
    return texture;
}
}

ItemSelector::ItemSelector() : inventory_(ancestor<Game>().getModel().getInventory()), gui_(loadLayoutAtOnce(layout))
{
    // The cells come before refresh, which uses the entries of images_, buttons_ and labels_
    // without a null test. The item names must be in place by then too, or the first page would
    // come out empty.
    layOutCells();
    prevButton_ = findLayoutButton("prev");
    nextButton_ = findLayoutButton("next");
    removeAllButton_ = findLayoutButton("remove_all");
    if (prevButton_)
        onClick("prev", [this] { onPrevClicked(); });
    if (nextButton_)
        onClick("next", [this] { onNextClicked(); });
    if (removeAllButton_)
        onClick("remove_all", [this] { onRemoveAllClicked(); });
    inventory_.forEachItemDescription(
        [this](const Gamecore::InventoryItemDescription& description) { items_.push_back(description.getName()); });
    refresh();
}

ItemSelector::~ItemSelector() = default;

void ItemSelector::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<ItemSelector, EventRefresh>(desc);
}

void ItemSelector::layOutCells()
{
    Gui::Widget& root = gui_->getRootWidget();
    // The cells' views at once, like the layout: a button still showing the
    // placeholder picture is hit tested against it and misses clicks.
    const auto [normal, hover] = loadAtOnce([] {
        return std::pair(Gui::RenderableResource::create(ItemSelectorLayout::normalView),
                         Gui::RenderableResource::create(ItemSelectorLayout::hoverView));
    });
    const FontPtr font = FontMan::instance()->getFont(ItemSelectorLayout::captionFont);
    const int firstX = 5;
    int x = firstX;
    int y = 5;
    for (std::size_t cell = 0; cell < cellCount; ++cell)
    {
        auto* image = new Gui::Image(*gui_, std::nullopt);
        root.addChild(image);
        image->setPosition(x + 50, y + 40, ItemSelectorLayout::imageDepth);
        // Pictures and captions let clicks through to the button under them.
        image->setTransparent(true);
        images_[cell] = image;

        const std::string id = ItemSelectorLayout::cellButtonId(cell);
        auto* button = new Gui::Button(*gui_, CrcString(id.c_str()));
        root.addChild(button);
        button->setPosition(x + 5, y + 80, ItemSelectorLayout::buttonDepth);
        button->setStateView(normal, Gui::Button::BS_Normal);
        button->setStateView(hover, Gui::Button::BS_Hover);
        button->setStateView(hover, Gui::Button::BS_Clicked);
        button->setSize(90, 50);
        // The callback holds the cell, not an item: onClickItem adds the page start at the time of
        // the click, so one callback serves all pages.
        onClick(id, [this, cell] { onClickItem(cell); });
        buttons_[cell] = button;

        auto* label = new Gui::Label(*gui_, std::nullopt);
        root.addChild(label);
        label->setPosition(x + 7, y + 95);
        label->setFont(font);
        label->setSize(88, 46);
        label->setAlignment(TAH_Center, TAV_Center);
        label->setTransparent(true);
        labels_[cell] = label;

        // Nine cells to a row, four rows.
        x += ItemSelectorLayout::cellWidth;
        // x runs 5, 110 and so on to 845 for the ninth cell; then it is 950, and 950 + 105 passes
        // 1024, so the row ends. The rows start at y 5, 140, 275 and 410.
        if (x + ItemSelectorLayout::cellWidth >= ItemSelectorLayout::screenWidth ||
            y + 295 >= ItemSelectorLayout::screenHeight)
        {
            x = firstX;
            y += ItemSelectorLayout::rowHeight;
        }
    }
}

Gui::Button* ItemSelector::findLayoutButton(const char* id) const
{
    // Looks only at the root's direct children and stops at the first match. A match that is not a
    // button gives null, just like a missing one.
    const CrcString wanted(id);
    for (Gui::Widget* widget : gui_->getRootWidget().getChildren())
        if (widget->getId() == wanted)
            return dynamic_cast<Gui::Button*>(widget);
    return nullptr;
}

template <class F>
void ItemSelector::onClick(const std::string& id, F reaction)
{
    gui_->addWidgetEventCallback(CrcString(id.c_str()), *new Gui::WidgetClickReaction<F>(std::move(reaction)), true);
}

void ItemSelector::refresh()
{
    // With 80 items and startIndex_ 72, cells 0 to 7 show items 72 to 79 and the other 28 are
    // hidden. The previous button shows since 72 is not 0; the next one hides since 72 + 36 is not
    // below 80.
    for (std::size_t cell = 0; cell < cellCount; ++cell)
    {
        const std::size_t n = startIndex_ + cell;
        if (n < items_.size())
            showItem(cell, items_[n]);
        else
            hideCell(cell);
    }
    if (prevButton_)
        prevButton_->setVisible(startIndex_ != 0);
    if (nextButton_)
        nextButton_->setVisible(startIndex_ + cellCount < items_.size());
}

void ItemSelector::showItem(std::size_t cell, const std::string& item)
{
    const Gamecore::InventoryItemDescription& description = inventory_.getItemDescriptionOrDefault(item);
    const TexturePtr texture = ItemSelectorLayout::loadPictureAtOnce(description.getInventoryImage());
    // The picture may have no core, no frame or a frame that is not plain; each case ends in a
    // null frame and the branch without a picture.
    const TextureCore* core = texture->getCurrentCore();
    const TextureFrame* anyFrame = core ? core->getFrame(0) : nullptr;
    const TextureFramePlain* frame = anyFrame ? anyFrame->asPlain() : nullptr;
    Gui::Image& image = *images_[cell];
    ORB_CHECK(frame);
    if (frame)
    {
        // A new instance is made only when the cell shows another texture, so a refresh of an
        // unchanged page keeps the instances it has.
        const TextureInst* shown = image.getCore().getTexture();
        if (!shown || &shown->getTextureResource() != texture.get())
            image.setTexture(texture->createInst().get());
        // Pictures are shown at half size: one of 160 by 120 takes 80 by 60.
        image.setSize(static_cast<int>(frame->getWidth() / 2), static_cast<int>(frame->getHeight() / 2));
        image.setVisible(true);
    }
    else
    {
        // Nothing to size the cell from: the item keeps its button and title.
        image.setTexture(nullptr);
        image.setVisible(false);
    }
    Gui::Button& button = *buttons_[cell];
    button.setVisible(true);
    // Half transparent by the same test with which onClickItem decides to take the item back, so a
    // faded button means that a click removes.
    button.setAlpha(inventory_.isItemAssembled(item) ? 0.5f : 1.0f);
    Gui::Label& label = *labels_[cell];
    label.setVisible(true);
    // The description gives a key, not the text itself: the string base supplies the UTF-8 text,
    // which the label needs as wide text.
    label.setText(WideText::fromUtf8(StringBase::instance()->getString(description.getTooltipText())));
}

void ItemSelector::hideCell(std::size_t cell)
{
    // Letting go of the texture also makes showItem create a fresh instance when the cell is used
    // again.
    images_[cell]->setTexture(nullptr);
    images_[cell]->setVisible(false);
    buttons_[cell]->setVisible(false);
    labels_[cell]->setVisible(false);
}

void ItemSelector::onClickItem(std::size_t cell)
{
    // The cell counts from the page's start, so the sum can lie past the last item on a short
    // page; such a click does nothing.
    const std::size_t itemIndex = startIndex_ + cell;
    ORB_CHECK(itemIndex < items_.size());
    if (itemIndex >= items_.size())
        return;
    const std::string& item = items_[itemIndex];
    if (inventory_.isItemAssembled(item))
        postEvent(GameplayEvents::RemoveInventoryItem(item));
    else
        postEvent(GameplayEvents::AddInventoryItem(item, std::nullopt, GameplayEvents::ItemSource::Mouse));
    // After the gameplay state has changed the inventory.
    postEvent(EventRefresh());
}

void ItemSelector::onPrevClicked()
{
    // The index is unsigned and would wrap below zero, hence the test: 72 becomes 36, and a start
    // under 36 becomes 0.
    startIndex_ = startIndex_ < cellCount ? 0 : startIndex_ - static_cast<std::uint32_t>(cellCount);
    refresh();
}

void ItemSelector::onNextClicked()
{
    // Moving on from the last page would leave a page of hidden cells, so the start stays where it
    // is.
    if (startIndex_ + cellCount >= items_.size())
        return;
    startIndex_ += static_cast<std::uint32_t>(cellCount);
    refresh();
}

void ItemSelector::onRemoveAllClicked()
{
    // Asks hasItem and not isItemAssembled, the test for a single click. One refresh follows all
    // the removals instead of one after each.
    for (const std::string& item : items_)
        if (inventory_.hasItem(item))
            postEvent(GameplayEvents::RemoveInventoryItem(item));
    postEvent(EventRefresh());
}

Fini::Result ItemSelector::react(const EventRefresh&)
{
    refresh();
    return Fini::Result::handled();
}
}
