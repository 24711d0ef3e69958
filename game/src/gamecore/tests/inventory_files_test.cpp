/*
 * Checks how the inventory reads its two XML files, the item catalogue and the list of
 * combinations. Small helpers build the file text, the folder fixture writes it where the virtual
 * file system finds it, and an Inventory constructed afterwards reads both files. That order
 * matters: text written after construction takes effect only through resourceChanged. The results
 * are compared as plain lists of names, and the captured log shows what the reader reported. The
 * last test reads the sample game data instead of generated text.
 */
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/tests/inventory_folder.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <string>
#include <vector>

namespace
{
using namespace Gamecore;

// Gives a complete item without its optional parts. The extra text lands directly behind the
// closing quote of the name, so it must start with a space, as " pickable=\"1\"" does. The name is
// also used for the picture paths, which are relative and therefore depend on the folder of the
// inventory file.
std::string item(const std::string& name, const std::string& extra = {})
{
    return "<item name=\"" + name + "\"" + extra + "><inventory_image src=\"" + name +
           ".png\"/><usage_image src=\"use/" + name + ".png\"/><tooltip_text id=\"items/" + name + "\"/></item>";
}

std::string inventoryOf(const std::string& items)
{
    return "<inventory>" + items + "</inventory>";
}

std::string combo(const std::string& item1, const std::string& item2, const std::string& result)
{
    return "<combo item1=\"" + item1 + "\" item2=\"" + item2 + "\" result=\"" + result + "\"/>";
}

std::string combinationsOf(const std::string& combos)
{
    return "<combinations>" + combos + "</combinations>";
}

// The names come in the order in which the inventory visits them. The tests expect that to be by
// name, not by place in the file: rope written before key is listed as key, rope.
std::vector<std::string> catalogue(const Inventory& inventory)
{
    std::vector<std::string> names;
    inventory.forEachItemDescription(
        [&names](const InventoryItemDescription& description) { names.push_back(description.getName()); });
    return names;
}

// Every combination as "item1+item2=result", found through its result.
std::vector<std::string> combos(const Inventory& inventory, const std::vector<std::string>& results)
{
    std::vector<std::string> found;
    // A result without a combination adds nothing, so one comparison shows both which combinations
    // exist and which of the requested ones do not. The order of the output is that of the
    // requested results.
    for (const std::string& result : results)
        if (const InventoryItemCombo* combo = inventory.findComboByResult(result))
            found.push_back(combo->getItem1() + "+" + combo->getItem2() + "=" + combo->getResult());
    return found;
}

// Both files there and empty, unless a test writes its own.
class InventoryFilesTest : public testing::Test
{
protected:
    InventoryFilesTest()
    {
        folder_.writeItems("<inventory/>");
        folder_.writeCombinations("<combinations/>");
    }

    std::vector<std::string> errors() const { return log_.messagesAtLevel(LogLevel::Error); }

    // Declared before the log, so the folder is mounted first and unmounted last. An Inventory
    // local to a test body is gone before either of them.
    GamecoreTest::InventoryFolder folder_;
    LogCapture log_;
};

TEST(InventoryMissingFilesTest, MissingFilesLeaveBothListsEmpty)
{
    // Neither write function is called, so the inventory folder exists but holds no files.
    const GamecoreTest::InventoryFolder emptyFolder;
    LogCapture log;
    const Inventory inventory;
    EXPECT_TRUE(catalogue(inventory).empty());
    EXPECT_EQ(inventory.findComboWithComponent("rope"), nullptr);
    // The exact list also fixes the order of reading: items first, combinations second, the second
    // still tried after the first has failed.
    EXPECT_EQ(log.messagesAtLevel(LogLevel::Error),
              (std::vector<std::string>{
                  "TiXmlExt::loadDocumentFromFile(): Could not open file \"/inventory/inventory.xml\"!",
                  "TiXmlExt::loadDocumentFromFile(): Could not open file \"/inventory/combinations.xml\"!"}));
    EXPECT_FALSE(inventory.isEnabled());
}

// Each case damages both files in the same way, so one pass covers both readers.
TEST_F(InventoryFilesTest, BrokenFilesLeaveBothListsEmpty)
{
    struct Case
    {
        const char* name;
        const char* items;
        const char* combinations;
        const char* error;
    };
    const std::vector<Case> cases{
        {"not well-formed", "<inventory><item", "<combinations><combo", "could not parse file"},
        {"other top element", "<items/>", "<combos/>", "load failed due to xml error"},
    };
    for (const Case& broken : cases)
    {
        folder_.writeItems(broken.items);
        folder_.writeCombinations(broken.combinations);
        log_.clear();
        const Inventory inventory;
        EXPECT_TRUE(catalogue(inventory).empty()) << broken.name;
        EXPECT_EQ(inventory.findComboWithComponent("rope"), nullptr) << broken.name;
        // One message per file makes two. The log is cleared for each case, so messages of the
        // previous case are not counted.
        EXPECT_EQ(log_.count(broken.error), 2u) << broken.name;
    }
}

TEST_F(InventoryFilesTest, ItemReadsItsOptionalPartsAndMakesPathsAbsolute)
{
    // Four items cover the optional parts: lens_shard has them all, rope and hook differ in how
    // they come to be pickable, and plain has an empty tooltip picture placed ahead of the other
    // elements, so a fixed order of elements would fail here.
    folder_.writeItems(
        inventoryOf("<item name=\"lens_shard\" pickable=\"false\" max_count=\"3\">"
                    "<inventory_image src=\"pictures/shard.png\"/><usage_image src=\"/cursor/shard.png\"/>"
                    "<usage_pivot x=\"12.5\" y=\"-3\"/><usage_inventory_offset x=\"4\" y=\"5\"/>"
                    "<tooltip_text id=\"items/shard\"/><tooltip_image src=\"../tips/shard.png\"/></item>" +
                    item("rope", " pickable=\"1\"") + item("hook") +
                    "<item name=\"plain\"><tooltip_image src=\"\"/>"
                    "<inventory_image src=\"p.png\"/><usage_image src=\"u.png\"/><tooltip_text id=\"t\"/></item>"));
    const Inventory inventory;
    // Optional parts that are left out must not be reported as errors.
    EXPECT_TRUE(errors().empty());

    const InventoryItemDescription& shard = *inventory.getItemDescription("lens_shard");
    EXPECT_FALSE(shard.isPickable());
    // A relative path is joined to the folder of the inventory file, a path with a leading slash
    // stays as it is, and ".." is resolved: "../tips/shard.png" seen from /inventory becomes
    // "/tips/shard.png".
    EXPECT_EQ(shard.getInventoryImage(), "/inventory/pictures/shard.png");
    EXPECT_EQ(shard.getUsageImage(), "/cursor/shard.png");
    EXPECT_EQ(shard.getUsagePivot(), Vector2(12.5f, -3.0f));
    EXPECT_EQ(shard.getUsageInventoryOffset(), Vector2(4.0f, 5.0f));
    EXPECT_EQ(shard.getTooltipText(), CrcString("items/shard"));
    EXPECT_EQ(shard.getTooltipImage(), "/tips/shard.png");
    EXPECT_EQ(shard.getMaxCount(), std::optional<std::uint32_t>(3));

    const InventoryItemDescription& rope = *inventory.getItemDescription("rope");
    // The value "1" reads as true here, and hook below, without the attribute, is pickable by
    // default.
    EXPECT_TRUE(rope.isPickable());
    EXPECT_EQ(rope.getUsagePivot(), Vector2());
    EXPECT_EQ(rope.getUsageInventoryOffset(), Vector2());
    EXPECT_EQ(rope.getTooltipImage(), "");
    EXPECT_FALSE(rope.getMaxCount());
    EXPECT_TRUE(inventory.getItemDescription("hook")->isPickable());
    // An empty source stays empty. Joining it to the base folder would turn "no picture" into the
    // path of a folder.
    EXPECT_EQ(inventory.getItemDescription("plain")->getTooltipImage(), "");
    EXPECT_EQ(catalogue(inventory), (std::vector<std::string>{"hook", "lens_shard", "plain", "rope"}));
}

// Only the second key has a maximum, so a missing maximum proves that the first one was kept. The
// repeated name passes without any log line, whereas repeated combinations are logged as errors.
TEST_F(InventoryFilesTest, FirstOfTwoItemsWithOneNameStays)
{
    folder_.writeItems(inventoryOf(item("key") + item("key", " max_count=\"2\"")));
    const Inventory inventory;
    EXPECT_FALSE(inventory.getItemDescription("key")->getMaxCount());
    EXPECT_TRUE(log_.lines().empty());
}

// The four faulty items lack, in turn, the inventory picture element, the source of that element,
// the y of a pivot, and the item's own name. The pivot is optional as a whole, but once present it
// needs both coordinates.
TEST_F(InventoryFilesTest, MissingRequiredPartEndsReadingAndKeepsEarlierItems)
{
    for (const std::string& faulty :
         {std::string("<item name=\"bad\"><usage_image src=\"u\"/><tooltip_text id=\"t\"/></item>"),
          std::string("<item name=\"bad\"><inventory_image/><usage_image src=\"u\"/><tooltip_text id=\"t\"/></item>"),
          std::string("<item name=\"bad\"><inventory_image src=\"i\"/><usage_image src=\"u\"/>"
                      "<tooltip_text id=\"t\"/><usage_pivot x=\"1\"/></item>"),
          std::string("<item><inventory_image src=\"i\"/><usage_image src=\"u\"/><tooltip_text id=\"t\"/></item>")})
    {
        // The faulty item stands between good ones: rope and key are stored before it and remain,
        // while hook behind it is never reached.
        folder_.writeItems(inventoryOf(item("rope") + item("key") + faulty + item("hook")));
        log_.clear();
        const Inventory inventory;
        EXPECT_EQ(catalogue(inventory), (std::vector<std::string>{"key", "rope"})) << faulty;
        EXPECT_EQ(log_.count("Gamecore::Inventory:loadInventoryConfig: load failed due to xml error"), 1u) << faulty;
    }
}

// Unlike a missing attribute, one that is present but unreadable does not end the reading: the
// item is still stored and hook after it is read as well.
TEST_F(InventoryFilesTest, ValueThatDoesNotConvertIsOnlyLogged)
{
    folder_.writeItems(inventoryOf(
        "<item name=\"rope\" max_count=\"many\" pickable=\"\"><inventory_image src=\"i\"/><usage_image src=\"u\"/>"
        "<usage_pivot x=\"left\" y=\"2\"/><tooltip_text id=\"t\"/></item>" +
        item("hook")));
    const Inventory inventory;
    const InventoryItemDescription& rope = *inventory.getItemDescription("rope");
    // Each coordinate is converted on its own: "left" leaves x at 0 while y still becomes 2.
    EXPECT_EQ(rope.getUsagePivot(), Vector2(0.0f, 2.0f));
    EXPECT_FALSE(rope.getMaxCount());
    EXPECT_NE(inventory.getItemDescription("hook"), nullptr);
    EXPECT_FALSE(log_.contains("load failed"));
}

// Of the seven combinations, e+e uses one item twice, g+h=g and h+g=h yield one of their own
// components, b+a repeats a+b in the other order, and x+y repeats the result c. Only a+b=c and
// p+q=r pass without a message.
TEST_F(InventoryFilesTest, CombinationsTheListMayNotHoldAreSkipped)
{
    folder_.writeCombinations(combinationsOf(combo("a", "b", "c") + combo("e", "e", "f") + combo("g", "h", "g") +
                                             combo("h", "g", "h") + combo("b", "a", "d") + combo("x", "y", "c") +
                                             combo("p", "q", "r")));
    const Inventory inventory;
    EXPECT_EQ(combos(inventory, {"c", "d", "f", "g", "h", "r"}), (std::vector<std::string>{"a+b=c", "p+q=r"}));
    // The repeated result is reported, yet x+y=c can still be found through its component x.
    // Looking up the result c gives a+b, the first one. For b the answer is c and not d, because
    // b+a=d was dropped.
    EXPECT_EQ(inventory.findComboWithComponent("x")->getResult(), "c");
    EXPECT_EQ(inventory.findComboWithComponent("b")->getResult(), "c");
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "Gamecore::Inventory::loadCombinationsConfig: invalid combo: e + e = f",
                            "Gamecore::Inventory::loadCombinationsConfig: invalid combo: g + h = g",
                            "Gamecore::Inventory::loadCombinationsConfig: invalid combo: h + g = h",
                            "Gamecore::Inventory::loadCombinationsConfig: duplicate combo components: b + a",
                            "Gamecore::Inventory::loadCombinationsConfig: duplicate combo result: c",
                        }));
}

// The second combination has no item2. Reading stops there, so g+h=i is lost although it is
// complete, and a+b=c stays.
TEST_F(InventoryFilesTest, MissingComboAttributeEndsReadingAndKeepsEarlierCombinations)
{
    folder_.writeCombinations(
        combinationsOf(combo("a", "b", "c") + "<combo item1=\"d\" result=\"f\"/>" + combo("g", "h", "i")));
    const Inventory inventory;
    EXPECT_EQ(combos(inventory, {"c", "f", "i"}), std::vector<std::string>{"a+b=c"});
    EXPECT_EQ(log_.count("Gamecore::Inventory:loadCombinationsConfig: load failed due to xml error"), 1u);
}

TEST_F(InventoryFilesTest, ReloadRebuildsOneFileAndKeepsWhatIsHeld)
{
    folder_.writeItems(inventoryOf(item("rope") + item("shard", " max_count=\"3\"")));
    folder_.writeCombinations(combinationsOf(combo("rope", "hook", "grapple")));
    Inventory inventory;
    ASSERT_TRUE(inventory.addItem("shard"));
    ASSERT_TRUE(inventory.addItem("shard"));
    ASSERT_TRUE(inventory.addItem("rope"));
    inventory.addItemFlyReaction("rope", "swing");

    // Both files change before either reload, so the checks after the first call can tell which of
    // the two was read again.
    folder_.writeItems(inventoryOf(item("shard", " max_count=\"5\"") + item("key")));
    folder_.writeCombinations(combinationsOf(combo("key", "shard", "lens")));
    inventory.resourceChanged("/inventory/inventory.xml");
    EXPECT_EQ(catalogue(inventory), (std::vector<std::string>{"key", "shard"}));
    // The combinations are still the old ones, since only the item file was named as changed.
    EXPECT_EQ(combos(inventory, {"grapple", "lens"}), std::vector<std::string>{"rope+hook=grapple"});
    EXPECT_EQ(inventory.getSlotCount(), 2u);
    // Held slots survive the reload with their counts: shard keeps 2 under its new maximum of 5,
    // and rope stays in its slot although the catalogue no longer describes it.
    EXPECT_EQ(inventory.getActiveItemCount(0), std::optional<std::uint32_t>(2));
    EXPECT_EQ(inventory.getActiveItemName(1), "rope");
    EXPECT_EQ(inventory.getItemFlyReactionCount(), 1u);
    EXPECT_EQ(inventory.getItemDescription("shard")->getMaxCount(), std::optional<std::uint32_t>(5));

    inventory.resourceChanged("/inventory/combinations.xml");
    EXPECT_EQ(combos(inventory, {"grapple", "lens"}), std::vector<std::string>{"key+shard=lens"});

    log_.clear();
    // A changed item file makes a wrong reread visible: if the unrelated path triggered one, the
    // catalogue would now list only hook.
    folder_.writeItems(inventoryOf(item("hook")));
    inventory.resourceChanged("/inventory/other.xml");
    // The check expects a report to be present, not an empty log: a path that is neither of the
    // two files is logged as a case that should not occur.
    EXPECT_TRUE(log_.hasNoEntry());
    EXPECT_EQ(catalogue(inventory), (std::vector<std::string>{"key", "shard"}));
}

TEST(SampleInventoryTest, SampleFilesLoadWithoutComplaint)
{
    LogCapture log;
    // PhysicsFS is initialised once per process, and an earlier test may already have done it; a
    // second init call would fail.
    if (!PHYSFS_isInit())
    {
        ASSERT_NE(PHYSFS_init(nullptr), 0);
    }
    ASSERT_NE(PHYSFS_mount(ORB_SAMPLE_DATA_DIR, nullptr, 1), 0);
    const Inventory inventory;
    // The pictures are looked up while the sample data is still mounted; only the answer is kept
    // for the check after the unmount.
    const bool picturesExist = [&inventory] {
        bool all = true;
        inventory.forEachItemDescription([&all](const InventoryItemDescription& description) {
            all = all && PHYSFS_exists(description.getInventoryImage().c_str()) &&
                  PHYSFS_exists(description.getUsageImage().c_str());
        });
        return all;
    }();
    // Unmounted before the checks, because a failing ASSERT leaves the test at once and would keep
    // the sample data mounted for the tests that follow.
    PHYSFS_unmount(ORB_SAMPLE_DATA_DIR);

    EXPECT_EQ(catalogue(inventory),
              (std::vector<std::string>{"grapple", "hook", "key", "lens_shard", "rope", "velto_note"}));
    EXPECT_TRUE(picturesExist);
    EXPECT_EQ(inventory.getItemDescription("lens_shard")->getMaxCount(), std::optional<std::uint32_t>(3));
    EXPECT_FALSE(inventory.getItemDescription("velto_note")->isPickable());
    ASSERT_NE(inventory.findComboByResult("grapple"), nullptr);
    EXPECT_EQ(inventory.findComboByResult("grapple")->getOtherComponent("rope"), "hook");
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}
}
