/*
 * Checks what an inventory holds and how it changes: adding, removing and replacing items, the
 * history of additions, fly reactions, combination lookups, and saving and loading. The fixture
 * writes a fixed catalogue, constructs the inventory from it and then empties the log, so a test
 * sees only its own messages. Tests act on the inventory and compare its slots as short texts such
 * as "shard x2". For saved state they pass through an archive, in which a plain record struct
 * stands on one side and the inventory on the other.
 */
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/tests/inventory_folder.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace Gamecore;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;

// Items without max_count are plain and are held once. Shard and coin are collectable, with maxima
// of 3 and 2; several expected counts below depend on these numbers.
const char* const items = R"(<inventory>
  <item name="rope"><inventory_image src="rope.png"/><usage_image src="rope_use.png"/><tooltip_text id="items/rope"/></item>
  <item name="hook"><inventory_image src="hook.png"/><usage_image src="hook_use.png"/><tooltip_text id="items/hook"/></item>
  <item name="grapple"><inventory_image src="grapple.png"/><usage_image src="grapple_use.png"/><tooltip_text id="items/grapple"/></item>
  <item name="key"><inventory_image src="key.png"/><usage_image src="key_use.png"/><tooltip_text id="items/key"/></item>
  <item name="shard" max_count="3"><inventory_image src="shard.png"/><usage_image src="shard_use.png"/><tooltip_text id="items/shard"/></item>
  <item name="coin" max_count="2"><inventory_image src="coin.png"/><usage_image src="coin_use.png"/><tooltip_text id="items/coin"/></item>
</inventory>)";

// A single combination, so a lookup has exactly one possible answer and grapple is a result but no
// component.
const char* const combinations = R"(<combinations>
  <combo item1="rope" item2="hook" result="grapple"/>
</combinations>)";

// The saved record as laid out field by field, to write saves the inventory
// itself would not make and to read what it wrote.
struct SavedSlot final : Serializable
{
    std::string name;
    // Empty for a plain item. The tests also leave it empty for a collectable one, or set it for a
    // plain one, to make records that disagree with the catalogue.
    std::optional<std::uint32_t> count;
    void serialize(SerializeArchive& arc) override
    {
        arc % name;
        serializeOptional(arc, count);
    }
};

struct SavedReaction final : Serializable
{
    std::string item;
    std::string reaction;
    void serialize(SerializeArchive& arc) override { arc % item % reaction; }
};

// The inventory and this record read each other's archives, so the fields here must keep the order
// and types the inventory itself serializes. A field added there has to be added at the same place
// here.
struct SavedInventory final : Serializable
{
    bool enabled = false;
    std::vector<SavedSlot> slots;
    std::vector<std::string> everAdded;
    std::int32_t firstVisibleSlot = 0;
    bool autoHide = false;
    std::vector<SavedReaction> reactions;
    void serialize(SerializeArchive& arc) override
    {
        arc % enabled;
        serializePlainContainer(arc, slots);
        serializePlainContainer(arc, everAdded);
        arc % firstVisibleSlot % autoHide;
        serializePlainContainer(arc, reactions);
    }
};

SavedSlot slot(std::string name, std::optional<std::uint32_t> count)
{
    SavedSlot made;
    made.name = std::move(name);
    made.count = count;
    return made;
}

class InventoryTest : public testing::Test
{
protected:
    InventoryTest()
    {
        // The files must be in place before the inventory is constructed, because its constructor
        // reads them.
        folder_.writeItems(items);
        folder_.writeCombinations(combinations);
        inventory_.emplace();
        // Drops whatever was logged while loading, so that tests can compare the complete list of
        // errors.
        log_.clear();
    }

    // Slots as "name" or "name xcount", in slot order.
    std::vector<std::string> slots() const
    {
        std::vector<std::string> described;
        for (std::size_t i = 0; i < inventory_->getSlotCount(); ++i)
        {
            described.push_back(inventory_->getActiveItemName(i));
            if (const auto& count = inventory_->getActiveItemCount(i))
                described.back() += " x" + std::to_string(*count);
        }
        return described;
    }

    // Saves the inventory and loads the same archive into the plain record. That makes fields
    // visible for which the tests use no getter, such as the order of the names ever added.
    SavedInventory saved(ArchiveForm form = ArchiveForm::Binary)
    {
        StoredArchive stored(form);
        stored.save(*inventory_);
        SavedInventory record;
        stored.load(record);
        return record;
    }

    // The opposite way to saved(): the record is written and the inventory reads it, which puts it
    // into states that its own methods would not produce.
    void load(SavedInventory record)
    {
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(record);
        stored.load(*inventory_);
    }

    std::vector<std::string> errors() const { return log_.messagesAtLevel(LogLevel::Error); }

    GamecoreTest::InventoryFolder folder_;
    LogCapture log_;
    // Optional so that a test can call emplace again for a fresh inventory built from the same
    // files. As the last member it is destroyed first, while the log and the folder still exist.
    std::optional<Inventory> inventory_;
};

TEST_F(InventoryTest, CollectableItemCountsUpToItsMaximum)
{
    for (int unit = 1; unit <= 3; ++unit)
    {
        // Checked before each addition, with 0, 1 and 2 units held, so the item counts as
        // assembled only once the third unit is in.
        EXPECT_FALSE(inventory_->isItemAssembled("shard")) << unit;
        EXPECT_TRUE(inventory_->addItem("shard"));
    }
    EXPECT_TRUE(inventory_->isItemAssembled("shard"));
    EXPECT_TRUE(errors().empty());

    // A fourth unit is refused rather than clamped silently: the call returns false, the count
    // stays at 3 and one error is logged.
    EXPECT_FALSE(inventory_->addItem("shard"));
    EXPECT_EQ(slots(), std::vector<std::string>{"shard x3"});
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "Gamecore::Inventory::addItem cant increment count due to current count is on maximum "
                            "for item [shard]!!"});
}

// Without a maximum, a single unit already makes the item assembled, and a second addition is an
// error instead of a count of 2.
TEST_F(InventoryTest, PlainItemIsHeldOnce)
{
    EXPECT_TRUE(inventory_->addItem("key"));
    EXPECT_TRUE(inventory_->isItemAssembled("key"));
    EXPECT_FALSE(inventory_->addItem("key"));
    EXPECT_EQ(slots(), std::vector<std::string>{"key"});
    EXPECT_EQ(errors(), std::vector<std::string>{"Gamecore::Inventory::addItem: inventory item key already present"});
}

TEST_F(InventoryTest, UnknownItemsAreRefusedAndLogged)
{
    EXPECT_FALSE(inventory_->addItem("ghost"));
    EXPECT_FALSE(inventory_->removeItem("ghost", false));
    // The unknown name is the replacement. Key is not held either, but the message counted below
    // is the one about ghost.
    EXPECT_FALSE(inventory_->replaceItem("key", "ghost"));
    EXPECT_FALSE(inventory_->hasItem("ghost"));
    EXPECT_FALSE(inventory_->wasItemEverAdded("ghost"));
    EXPECT_FALSE(inventory_->isItemAssembled("ghost"));
    // Six calls and six messages: each operation looks the name up and reports it, queries
    // included.
    EXPECT_EQ(log_.count("Gamecore::Inventory::getItem: item description \"ghost\" not found!"), 6u);
    EXPECT_TRUE(slots().empty());

    const InventoryItemDescription& fallback = inventory_->getItemDescriptionOrDefault("ghost");
    EXPECT_EQ(fallback.getName(), "NOT_FOUND_ITEM!!!");
    EXPECT_EQ(fallback.getInventoryImage(), "NOT_FOUND_ITEM!!!");
    EXPECT_EQ(fallback.getUsageImage(), "NOT_FOUND_ITEM!!!");
    EXPECT_TRUE(fallback.isPickable());
    EXPECT_FALSE(fallback.getMaxCount());
    // Comparing addresses shows that unknown names share one default description, so the requested
    // name cannot be read back from it.
    EXPECT_EQ(&fallback, &inventory_->getItemDescriptionOrDefault("other ghost"));
}

// One removal: the items added beforehand, the call with its expected return value, and the slots
// that should remain.
struct RemoveCase
{
    const char* name;
    std::vector<std::string> adds;
    std::string removed;
    bool removeAll;
    bool result;
    std::vector<std::string> slotsAfter;
    // Null when the removal must not log an error.
    const char* error;
};

// Removing one unit lowers shard from 2 to 1 and keeps its slot. With a single unit left, or with
// removeAll set, the slot disappears and the later slots move up.
TEST_F(InventoryTest, RemovingTakesOneUnitOrTheSlot)
{
    const std::vector<RemoveCase> cases{
        {"one of two units", {"key", "shard", "shard"}, "shard", false, true, {"key", "shard x1"}, nullptr},
        {"all units", {"shard", "shard", "key"}, "shard", true, true, {"key"}, nullptr},
        {"the last unit", {"shard", "key"}, "shard", false, true, {"key"}, nullptr},
        {"a plain item", {"rope", "key", "hook"}, "key", false, true, {"rope", "hook"}, nullptr},
        {"an item not held",
         {"rope"},
         "key",
         false,
         false,
         {"rope"},
         "Gamecore::Inventory::removeItem 'key' failed. There is no such item in inventory."},
    };
    for (const RemoveCase& removal : cases)
    {
        // A fresh inventory for each case, so neither slots nor the history of additions carry
        // over from the one before.
        inventory_.emplace();
        for (const std::string& item : removal.adds)
            ASSERT_TRUE(inventory_->addItem(item));
        log_.clear();
        EXPECT_EQ(inventory_->removeItem(removal.removed, removal.removeAll), removal.result) << removal.name;
        EXPECT_EQ(slots(), removal.slotsAfter) << removal.name;
        EXPECT_EQ(errors(), removal.error ? std::vector<std::string>{removal.error} : std::vector<std::string>{})
            << removal.name;
        // Only a successful removal requires the item to be in the history. In the failing case
        // key was never added, and the second half of the condition lets it pass.
        EXPECT_TRUE(inventory_->wasItemEverAdded(removal.removed) || !removal.result) << removal.name;
    }
}

// Hook in the middle slot becomes shard and then grapple, while rope and key keep their places. A
// collectable replacement starts with one unit.
TEST_F(InventoryTest, ReplacingKeepsTheSlotsPlace)
{
    for (const char* item : {"rope", "hook", "key"})
        ASSERT_TRUE(inventory_->addItem(item));
    EXPECT_TRUE(inventory_->replaceItem("hook", "shard"));
    EXPECT_EQ(slots(), (std::vector<std::string>{"rope", "shard x1", "key"}));
    EXPECT_TRUE(inventory_->wasItemEverAdded("shard"));
    // Raises shard to 2 units, so the next replacement trades several units for one grapple.
    EXPECT_TRUE(inventory_->addItem("shard"));
    EXPECT_TRUE(inventory_->replaceItem("shard", "grapple"));
    EXPECT_EQ(slots(), (std::vector<std::string>{"rope", "grapple", "key"}));
    // The message about multiple units is in the log but not at error level, as the replacement
    // itself succeeds.
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(log_.contains("Gamecore::Inventory::replaceItem: replacing multiple instances of \"shard\" with one "
                              "instance of \"grapple\"!"));
}

// The first call names a replacement that is already held, the second an old item that is not.
// Both leave the slots untouched.
TEST_F(InventoryTest, ReplacingIsRefusedWhenTheNewItemIsHeldOrTheOldOneIsNot)
{
    ASSERT_TRUE(inventory_->addItem("rope"));
    ASSERT_TRUE(inventory_->addItem("hook"));
    EXPECT_FALSE(inventory_->replaceItem("rope", "hook"));
    EXPECT_FALSE(inventory_->replaceItem("key", "grapple"));
    EXPECT_EQ(slots(), (std::vector<std::string>{"rope", "hook"}));
    // A refused replacement must not enter the new item into the history.
    EXPECT_FALSE(inventory_->wasItemEverAdded("grapple"));
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "Gamecore::Inventory::replaceItem failed. Item \"hook\" is already in inventory.",
                            "Gamecore::Inventory::replaceItem failed. Item \"key\" is not in inventory."}));
}

// A save from before the item became collectable, or an edited one, holds a
// collectable item without a count: it counts as one unit.
TEST_F(InventoryTest, CollectableSlotWithoutCountIsOneUnit)
{
    SavedInventory record;
    // The archive form of three slots without counts. That is regular for key but not for shard
    // and coin, which have a maximum.
    record.slots = {slot("shard", std::nullopt), slot("coin", std::nullopt), slot("key", std::nullopt)};
    load(record);

    EXPECT_FALSE(inventory_->isItemAssembled("shard"));
    // The missing count is taken as 1, so the addition gives 2. Coin, taken as 1 as well, loses
    // its only unit and with it the slot.
    EXPECT_TRUE(inventory_->addItem("shard"));
    EXPECT_TRUE(inventory_->removeItem("coin", false));
    EXPECT_EQ(slots(), (std::vector<std::string>{"shard x2", "key"}));

    // Loading again brings back all three slots without counts, as the calls above have changed
    // them.
    load(record);
    EXPECT_FALSE(inventory_->isItemAssembled("shard"));
    EXPECT_TRUE(inventory_->replaceItem("shard", "rope"));
    // One assumed unit is not several, so the message about multiple units must not appear.
    EXPECT_FALSE(log_.contains("replacing multiple instances"));
    // The assumed unit and the added one make 2, the maximum of coin, so the item is assembled.
    EXPECT_TRUE(inventory_->addItem("coin"));
    EXPECT_TRUE(inventory_->isItemAssembled("coin"));
    EXPECT_EQ(slots(), (std::vector<std::string>{"rope", "coin x2", "key"}));
    // The missing count is reported as a failed check, yet the operations above still carried on
    // with one unit.
    EXPECT_TRUE(log_.hasFailedCheck("foundItem->currentCount_"));
}

// A saved slot whose count disagrees with its item (a collectable item
// without a count, a plain one with a count): each operation reports its own
// check. Naming an item as its own replacement is reported too.
TEST_F(InventoryTest, EachOperationReportsItsOwnCheck)
{
    // The last field is the text of the checked expression as it stands in the inventory's code.
    // Renaming a variable used there means changing it here too.
    const struct
    {
        const char* what;
        std::function<void(Inventory&)> operation;
        const char* check;
    } cases[] = {
        {"add", [](Inventory& inventory) { inventory.addItem("shard"); }, "foundItem->currentCount_"},
        {"remove", [](Inventory& inventory) { inventory.removeItem("shard", false); },
         "activeItems_[foundItem].currentCount_"},
        {"replace", [](Inventory& inventory) { inventory.replaceItem("shard", "hook"); },
         "activeItems_[foundItem].currentCount_"},
        {"collectable without count assembled", [](Inventory& inventory) { inventory.isItemAssembled("shard"); },
         "!desc->getMaxCount()"},
        {"plain with count assembled", [](Inventory& inventory) { inventory.isItemAssembled("key"); },
         "desc->getMaxCount()"},
        {"replace by itself", [](Inventory& inventory) { inventory.replaceItem("rope", "rope"); },
         "itemNameOld != itemNameNew"},
    };
    SavedInventory record;
    // Shard lacks the count it should have, key has one it should not have, and rope agrees with
    // its description.
    record.slots = {slot("shard", std::nullopt), slot("key", 2), slot("rope", std::nullopt)};
    for (const auto& c : cases)
    {
        // Operations such as add and replace alter the slots, so every case starts again from the
        // same record and an empty log.
        load(record);
        log_.clear();
        c.operation(*inventory_);
        EXPECT_TRUE(log_.hasFailedCheck(c.check)) << c.what;
    }
}

// Adding shard twice, and key again after its removal, creates no second entry. Grapple gets in
// through a replacement alone and stays listed after it is removed.
TEST_F(InventoryTest, EverAddedListsEachNameOnceInOrderOfFirstAddition)
{
    for (const char* item : {"key", "shard", "shard", "rope"})
        ASSERT_TRUE(inventory_->addItem(item));
    ASSERT_TRUE(inventory_->removeItem("key", false));
    ASSERT_TRUE(inventory_->addItem("key"));
    ASSERT_TRUE(inventory_->replaceItem("rope", "grapple"));
    ASSERT_TRUE(inventory_->removeItem("grapple", false));

    EXPECT_FALSE(inventory_->hasItem("grapple"));
    EXPECT_TRUE(inventory_->wasItemEverAdded("grapple"));
    EXPECT_FALSE(inventory_->wasItemEverAdded("hook"));
    EXPECT_EQ(saved().everAdded, (std::vector<std::string>{"key", "shard", "rope", "grapple"}));
}

// Only the slots are emptied. The first visible slot even stays at 1 with no slot left, so it is
// not adjusted to the number of slots.
TEST_F(InventoryTest, RemovingAllItemsKeepsHistoryReactionsAndSettings)
{
    ASSERT_TRUE(inventory_->addItem("key"));
    ASSERT_TRUE(inventory_->addItem("shard"));
    inventory_->addItemFlyReaction("key", "shine");
    inventory_->setAutoHide(true);
    inventory_->setFirstVisibleSlot(1);
    inventory_->removeAllItems();

    const SavedInventory record = saved();
    EXPECT_TRUE(record.slots.empty());
    EXPECT_EQ(record.everAdded, (std::vector<std::string>{"key", "shard"}));
    EXPECT_EQ(record.reactions.size(), 1u);
    EXPECT_TRUE(record.autoHide);
    EXPECT_EQ(record.firstVisibleSlot, 1);
}

TEST_F(InventoryTest, FlyReactionsOnePerItemInOrderOfRegistration)
{
    inventory_->addItemFlyReaction("key", "shine");
    inventory_->addItemFlyReaction("rope", "swing");
    // Key keeps its first reaction, shine; the later spin is refused with an error instead of
    // replacing it.
    inventory_->addItemFlyReaction("key", "spin");
    inventory_->removeItemFlyReaction("hook");
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "Gamecore::Inventory::addItemFlyReaction(): item 'key' already has a reaction!",
                            "Gamecore::Inventory::removeItemFlyReaction(): item 'hook' doesn't have a reaction!"}));

    ASSERT_EQ(inventory_->getItemFlyReactionCount(), 2u);
    std::string item, reaction;
    inventory_->getItemFlyReaction(0, item, reaction);
    EXPECT_EQ(item + ":" + reaction, "key:shine");
    inventory_->removeItemFlyReaction("key");
    // Indices are positions, not fixed handles: once key's reaction is removed, rope's moves from
    // 1 to 0.
    inventory_->getItemFlyReaction(0, item, reaction);
    EXPECT_EQ(item + ":" + reaction, "rope:swing");
    EXPECT_EQ(inventory_->getItemFlyReactionCount(), 1u);
}

TEST_F(InventoryTest, CombinationsAreFoundByComponentAndByResult)
{
    const InventoryItemCombo* byHook = inventory_->findComboWithComponent("hook");
    ASSERT_NE(byHook, nullptr);
    // Comparing pointers shows that both components and the result lead to the same combination
    // object, not to equal ones.
    EXPECT_EQ(byHook, inventory_->findComboWithComponent("rope"));
    EXPECT_EQ(byHook, inventory_->findComboByResult("grapple"));
    EXPECT_EQ(byHook->getOtherComponent("hook"), "rope");
    EXPECT_EQ(byHook->getOtherComponent("rope"), "hook");
    EXPECT_EQ(inventory_->findComboWithComponent("grapple"), nullptr);
    EXPECT_EQ(inventory_->findComboByResult("rope"), nullptr);
    // This is false before the next call and true after it, so it tells whether a "no entry"
    // report was logged, not whether the log is empty. Asking for the partner of an item outside
    // the combination causes that report.
    EXPECT_FALSE(log_.hasNoEntry());
    byHook->getOtherComponent("key");
    EXPECT_TRUE(log_.hasNoEntry());
}

class InventoryRecordTest : public InventoryTest, public testing::WithParamInterface<ArchiveForm>
{
};

TEST_P(InventoryRecordTest, LoadingRestoresEverySavedField)
{
    for (const char* item : {"rope", "shard", "shard", "key", "coin"})
        ASSERT_TRUE(inventory_->addItem(item));
    // Leaves key in the history without a slot, so the two lists differ and a mix-up between them
    // would show.
    ASSERT_TRUE(inventory_->removeItem("key", false));
    // Registered in the opposite order to the slots, so the check further down can tell that the
    // saved order of reactions is kept.
    inventory_->addItemFlyReaction("shard", "glint");
    inventory_->addItemFlyReaction("rope", "swing");
    inventory_->setEnabled(true);
    inventory_->setAutoHide(true);
    inventory_->setFirstVisibleSlot(2);
    const SavedInventory before = saved(GetParam());

    StoredArchive stored(GetParam());
    stored.save(*inventory_);
    // Everything held now is replaced by the saved lists.
    inventory_.emplace();
    // Gives the new inventory contents of its own. Loading must discard the slot, the history
    // entry and the reaction of hook instead of merging them.
    ASSERT_TRUE(inventory_->addItem("hook"));
    inventory_->addItemFlyReaction("hook", "clank");
    stored.load(*inventory_);

    EXPECT_EQ(slots(), (std::vector<std::string>{"rope", "shard x2", "coin x1"}));
    EXPECT_TRUE(inventory_->isEnabled());
    EXPECT_TRUE(inventory_->isAutoHide());
    EXPECT_EQ(inventory_->getFirstVisibleSlot(), 2);
    EXPECT_TRUE(inventory_->wasItemEverAdded("key"));
    EXPECT_FALSE(inventory_->wasItemEverAdded("hook"));
    const SavedInventory after = saved(GetParam());
    EXPECT_EQ(after.everAdded, (std::vector<std::string>{"rope", "shard", "key", "coin"}));
    EXPECT_EQ(after.everAdded, before.everAdded);
    ASSERT_EQ(after.reactions.size(), 2u);
    EXPECT_EQ(after.reactions[0].item + after.reactions[1].item, "shardrope");
    EXPECT_EQ(after.reactions[1].reaction, "swing");
    EXPECT_TRUE(errors().empty());
}

// A save naming an item the catalogue no longer has loads as it is.
TEST_P(InventoryRecordTest, SlotOfAVanishedItemAnswersWithTheDefaultDescription)
{
    // No catalogue entry exists for lantern, while key is known, so one record holds both kinds of
    // slot.
    SavedInventory record;
    record.slots = {slot("lantern", std::nullopt), slot("key", std::nullopt)};
    StoredArchive stored(GetParam());
    stored.save(record);
    stored.load(*inventory_);

    EXPECT_EQ(slots(), (std::vector<std::string>{"lantern", "key"}));
    // The slot itself keeps the saved name, lantern; only its description falls back to the
    // default one.
    EXPECT_EQ(inventory_->getActiveItemDescription(0).getName(), "NOT_FOUND_ITEM!!!");
    EXPECT_EQ(inventory_->getActiveItemDescription(1).getName(), "key");
}

// Runs each parameterized test once with the XML form and once with the binary form, and names the
// runs after the form.
INSTANTIATE_TEST_SUITE_P(BothForms, InventoryRecordTest, testing::Values(ArchiveForm::Xml, ArchiveForm::Binary),
                         [](const auto& info) { return SerializeTest::archiveFormName(info.param); });
}
