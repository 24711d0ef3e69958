// The hidden-object list over the sample desk's image round in the running
// game: its cells, the entry looks by count and overlap, the penalty mark,
// a reset without a round, and a damaged template that costs only entries.
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/tests/desk_round.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/hud/hob.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/widget.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_hob_link_group.h"
#include "game/src/gamecore/explore_hob_link_object.h"
#include "game/src/gamecore/explore_object.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{
using FsmStates::HudStates::Hob;
using FsmStates::HudStates::HobBase;
using LocationPlay::active;

// One game serves the whole suite, started once and already in the desk's round. What a test
// changes is therefore still there for the next one, so tests put back what they touch: the
// penalty mark off, the overlap cleared, the round restarted, the desk entered again.
class HobListTest : public LocationPlay::GameSuite
{
protected:
    static void SetUpTestSuite()
    {
        startGame({});
        DeskRound::enter(game());
    }

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests use hob() without a
        // check of their own. Clearing the log makes the check in TearDown count only errors
        // logged since this point.
        ASSERT_NE(hob(), nullptr);
        game().log().clear();
    }

    // Every test of this suite thus also checks that it caused no logged error, even where its
    // body never looks at the log.
    void TearDown() override { EXPECT_EQ(Harness::errors(game()), ""); }

    // The state is looked up on each call, so no pointer is kept over a change of state.
    static Hob* hob() { return active<Hob>(game()); }
    // The entries show only once the panel's move has ended, a little after it looks in place.
    static bool panelIn() { return hob()->getPanel()->getY() == 700 && !hob()->isShowing(); }
    // Handles the event within the call, so a test can check the result on the next line. Events
    // sent with Harness::post are instead followed by stepping the game until their effect shows.
    static void process(const Fini::Event& event) { game().root().getFsm().processEvent(event); }

    // Names the look an entry shows as one word, "active", "inactive" or "overlapped", so that a
    // failed comparison prints the look it found.
    static std::string look(const HobBase::Target& target) { return DeskRound::entryLook(game(), *target.object_); }
};

TEST_F(HobListTest, ImageEntriesFillOneRowOfCellsTheSizeOfTheirContainer)
{
    ASSERT_EQ(hob()->getListType(), HobBase::ImageList);
    const auto& targets = hob()->getTargets();
    // The count is pinned as well as compared with the round, because the loop below would pass
    // without checking anything if both lists were empty.
    ASSERT_EQ(targets.size(), DeskRound::link(game()).getTargets().size());
    ASSERT_EQ(targets.size(), 3u);
    // The container's own width is the step from cell to cell. At zero, every entry would be
    // expected at x = 0 and the positions would prove nothing.
    const int cell = hob()->getImages()->getWidth();
    ASSERT_GT(cell, 0);
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        EXPECT_EQ(targets[i].object_, DeskRound::link(game()).getTargets()[i]) << "in round order";
        // The three looks of an entry share one cell, so a change of look does not move the entry.
        // With a cell 100 wide, the looks of entry 2 are all at x = 200, y = 0.
        for (const Gui::Widget* widget : {targets[i].active_, targets[i].inactive_, targets[i].overlapped_})
        {
            EXPECT_EQ(widget->getParent(), hob()->getImages());
            EXPECT_EQ(widget->getX(), cell * static_cast<int>(i)) << i;
            EXPECT_EQ(widget->getY(), 0) << i;
        }
    }
}

// Colours of tools/make-hud: the list's ground and the penalty mark.
constexpr std::uint32_t ListGround = 0x2e2620;
constexpr std::uint32_t PenaltyMark = 0x8a2a20;

// Compares the three low bytes one by one and ignores the top byte. With the default tolerance,
// 0x342620 still counts as near 0x2e2620, as 0x34 - 0x2e is 6, while 0x352620 does not.
bool near(std::uint32_t actual, std::uint32_t expected, int tolerance = 6)
{
    // The bytes are turned into int before the subtraction because the difference may be negative:
    // 0x20 - 0x2e has to give -14, not a huge unsigned number.
    for (const int shift : {0, 8, 16})
        if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

TEST_F(HobListTest, TheDesksListIsDrawnWithItsPicturesAndPenaltyMark)
{
    // A frame taken while the panel still moves would lack the entries, and the widget positions
    // read below would not be the final ones.
    ASSERT_TRUE(LocationPlay::stepUntil(game(), panelIn)) << "the panel is in";
    // The mark is switched off first so that the same pixel can be read twice: once as bare ground
    // here, and once with the mark over it at the end.
    process(HudEvents::SetHobPenaltyVisible(false));
    const GameHarness::Frame plain = game().captureFrame(LocationPlay::frame);
    // Widget coordinates are used directly as pixel coordinates below, which holds only while the
    // captured frame has the expected width.
    ASSERT_EQ(plain.width, 1024u);
    const auto [groundX, groundY] = Harness::middleOf(*hob()->getPenalty());
    EXPECT_TRUE(near(plain.pixel(groundX, groundY), ListGround)) << std::hex << plain.pixel(groundX, groundY);

    // Every entry shows its target's picture over the ground; the lowest
    // entries reach past the bottom of the screen.
    for (const HobBase::Target& target : hob()->getTargets())
    {
        ASSERT_TRUE(target.active_->isVisible());
        // Counts the pixels unlike the ground in a square of 41 by 41 around the entry's middle,
        // cut to the frame. With the middle at y = 760 in a frame 768 high, rows 740 to 767
        // remain, which is 28 rows or 1148 pixels, so an entry partly off the screen can still
        // pass the limit of 100.
        int drawn = 0;
        const auto [cx, cy] = Harness::middleOf(*target.active_);
        for (int y = std::max(cy - 20, 0); y <= std::min(cy + 20, int(plain.height) - 1); ++y)
            for (int x = std::max(cx - 20, 0); x <= std::min(cx + 20, int(plain.width) - 1); ++x)
                drawn += !near(plain.pixel(x, y), ListGround);
        EXPECT_GT(drawn, 100) << target.object_->getId();
    }

    process(HudEvents::SetHobPenaltyVisible(true));
    const GameHarness::Frame penalty = game().captureFrame(LocationPlay::frame);
    EXPECT_TRUE(near(penalty.pixel(groundX, groundY), PenaltyMark)) << std::hex << penalty.pixel(groundX, groundY);
    // Hides the mark again for the tests that follow in the same game.
    process(HudEvents::SetHobPenaltyVisible(false));
}

TEST_F(HobListTest, EachEntryShowsExactlyTheLookOfItsCountAndOverlap)
{
    // This reference is used only up to the reset at the end. After ResetHob the entry is fetched
    // from the list again, since the reset may have replaced the entries.
    const HobBase::Target& entry = hob()->getTargets().at(0);
    Gamecore::Sections::ExploreHobLinkObject& target = *entry.object_;
    // With nothing left to find the entry would look inactive from the start, and the overlap
    // could not be seen.
    ASSERT_GT(target.countUnfoundTargets(), 0u);
    EXPECT_EQ(look(entry), "active");

    // Setting the flag changes the target alone; the list is told to read it again with UpdateHob.
    // Both directions are tried, so an overlapped look that stuck would be noticed.
    target.setOverlapped(true);
    process(HudEvents::UpdateHob());
    EXPECT_EQ(look(entry), "overlapped");
    target.setOverlapped(false);
    process(HudEvents::UpdateHob());
    EXPECT_EQ(look(entry), "active");

    // The overlap is set once more so that both conditions hold when the last piece is found; only
    // then does the look tell which one has priority.
    target.setOverlapped(true);
    // As the pieces' script does: the click reported, the piece on its way to "found".
    for (Gamecore::Sections::ExploreObject* piece : target.getPieces())
    {
        ASSERT_TRUE(piece->gotoState("active_clicked"));
    }
    // No UpdateHob is sent by hand from here on, so the change to the inactive look has to come
    // from the running game.
    Harness::post(game(), LocationEvents::NotifyHobObjectClicked());
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return target.countUnfoundTargets() == 0; }));
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return look(entry) == "inactive"; }))
        << "all found wins over the overlap; the location's update refreshes the list";
    target.setOverlapped(false);

    // Waits until no piece is changing state, so that the restart does not meet a piece still on
    // its way to "found".
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] {
        for (const Gamecore::Sections::ExploreObject* piece : target.getPieces())
            if (piece->isChangingState())
                return false;
        return true;
    }));
    // The round goes back first and the list is reset second, because the list takes its entries
    // from the round. Waiting for the active look also hands the next test a fresh entry.
    DeskRound::link(game()).restartRound();
    process(HudEvents::ResetHob());
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return look(hob()->getTargets().at(0)) == "active"; }));
}

// The spectacles are two pieces drawn as one pair: a click on either lens or
// on the bridge between them takes the pair, and its entry shows it found.
TEST_F(HobListTest, AClickAnywhereOnTheSpectaclesTakesThemWhole)
{
    // A place to click, in screen coordinates, with the name that a failure is reported under.
    struct Case
    {
        const char* name;
        int x, y;
    };
    const Case cases[] = {{"the left lens", 580, 320}, {"the bridge", 604, 318}, {"the right lens", 630, 320}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The case before has found the spectacles, so each one starts with a restarted round and
        // a reset list.
        DeskRound::link(game()).restartRound();
        process(HudEvents::ResetHob());
        // Filled in by the condition below on every step, so that it points into the list as it
        // stands after the reset and not at an entry from before it.
        const HobBase::Target* entry = nullptr;
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] {
            for (const HobBase::Target& target : hob()->getTargets())
                if (target.object_->getId() == "spectacles")
                    entry = &target;
            // Both pieces must be open and the entry drawn active before the click; otherwise a
            // leftover of the previous case could pass for the result of this one.
            return entry && entry->object_->countUnfoundTargets() == 2 && look(*entry) == "active";
        }));
        Harness::clickAt(game(), test.x, test.y, 5);
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return entry->object_->isFound(false); }))
            << "both pieces go";
        // This check is not fatal, so the remaining click points are still tried when one entry
        // fails to change its look.
        EXPECT_TRUE(LocationPlay::stepUntil(game(), [&] { return look(*entry) == "inactive"; }));
    }
}

TEST_F(HobListTest, ThePenaltyMarkFollowsItsEvent)
{
    ASSERT_NE(hob()->getPenalty(), nullptr);
    // Each value comes twice, which shows that the mark can return after it was hidden. The last
    // value is false, so the mark is left hidden for the next test.
    for (const bool visible : {true, false, true, false})
    {
        process(HudEvents::SetHobPenaltyVisible(visible));
        EXPECT_EQ(hob()->getPenalty()->isVisible(), visible);
    }
}

TEST_F(HobListTest, AResetWithoutARoundEmptiesTheListAndLeavesThePanelShown)
{
    // The counts are taken while the round is on, to compare with the list after it was emptied
    // and again after it was refilled.
    const std::size_t before = hob()->getTargets().size();
    ASSERT_GT(before, 0u);
    Gui::Widget* images = hob()->getImages();
    const std::size_t children = images->getNumChildren();
    DeskRound::link(game()).setWinAllowed(true);

    // The workshop's main view has no round.
    Harness::post(game(), LocationEvents::ExitCurrentSection());
    // The reset must come after the location has reached the state without a round; sent earlier,
    // it would fill the list from the desk again.
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return active<FsmStates::LocationStates::Empty>(game()); }));
    process(HudEvents::ResetHob());
    EXPECT_TRUE(hob()->getTargets().empty());
    // An entry owns three widgets in the container, one for each look, so three entries take nine
    // children with them. Whatever else the container holds stays.
    EXPECT_EQ(images->getNumChildren(), children - 3 * before) << "the entries' widgets went";
    EXPECT_TRUE(hob()->getPanel()->isVisible());

    DeskRound::enter(game());
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return !hob()->getTargets().empty(); }));
    // The same number as at the start means that the widgets were built anew exactly once, with
    // none left over from before.
    EXPECT_EQ(images->getNumChildren(), children);
    ASSERT_TRUE(LocationPlay::stepUntil(game(), panelIn));
    EXPECT_TRUE(images->isVisible()) << "the entries show again once the panel is in";
}

TEST_F(HobListTest, AnImageRoundIgnoresHintNotices)
{
    const HobBase::Target& entry = hob()->getTargets().at(0);
    // The notice names the group and id of an entry that is in the list, so a flash that stays at
    // 0 is due to the kind of list and not to a name that fails to match.
    process(HudEvents::NotifyHobHintUsed(entry.object_->getGroup().getId(), entry.object_->getId()));
    for (const HobBase::Target& target : hob()->getTargets())
        EXPECT_EQ(target.flash_.getTarget(), 0.0f) << target.object_->getId();
}

// ---- a text round ----

std::string readText(const std::filesystem::path& path)
{
    // Opened in text mode, so lines end in a plain "\n", as the patterns of several lines below
    // expect. A file that cannot be opened gives an empty string and no error.
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces each occurrence and goes on behind the inserted text. This matters where the new text
// contains the old, as with "</strings>" below, which would otherwise be replaced without end. The
// searched text must not be empty, and a text that does not occur leaves everything unchanged
// without notice.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The sample data with the desk's round made a text round of seven named
// targets in its first stage.
GameHarness::Options gameWithTextDesk()
{
    namespace fs = std::filesystem;
    // Static, so the folder is still there when the game reads from it after this function has
    // returned. A second call would use the same folder again, which is why the copy below may
    // overwrite files.
    static const TemporaryFolder folder;
    const fs::path resources = folder.path() / "resources";
    fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", resources,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path deskFile = resources / "scenes" / "workshop" / "desk.xml";
    std::string desk = readText(deskFile);
    replaceAll(desk, "<hob type=\"image\">", "<hob type=\"text\">");
    // The names now begin with hob/desk/, matching the hob and desk elements that are added to the
    // strings further down.
    replaceAll(desk, "name=\"/scenes/workshop/desk/", "name=\"hob/desk/");
    // The searched text must match the file down to the line break and the indentation. Six named
    // targets take the place of two entries; with the hammer, which is left as it was, the round
    // has seven.
    replaceAll(desk, R"(<target group="trinkets" object="spectacles"/>
          <target group="tools"/>)",
               R"(<target group="tools" object="pliers"/>
          <target group="tools" object="screwdriver"/>
          <target group="tools" object="ruler"/>
          <target group="trinkets" object="spectacles"/>
          <target group="trinkets" object="button"/>
          <target group="trinkets" object="thimble"/>)");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the game opens it.
    std::ofstream(deskFile) << desk;
    // The ruler's name stands in a file of its own and needs the same change as those in the
    // desk's file.
    const fs::path rulerFile = resources / "scenes" / "workshop" / "desk" / "ruler.xml";
    std::string ruler = readText(rulerFile);
    replaceAll(ruler, "name=\"/scenes/workshop/desk/", "name=\"hob/desk/");
    std::ofstream(rulerFile) << ruler;
    std::string strings = readText(resources / "strings.xml");
    // The closing tag is replaced by the new strings followed by the same tag, which puts them
    // inside the root element.
    replaceAll(strings, "</strings>", R"(<hob><desk>
  <hammer_list text="Hammer"/><pliers_list text="Pliers"/><screwdriver_list text="Screwdriver"/>
  <ruler_list text="Ruler"/><spectacles_list text="Spectacles"/><button_list text="Button"/>
  <thimble_list text="Thimble"/><coin_list text="Coin"/></desk></hob>
</strings>)");
    std::ofstream(resources / "strings.xml") << strings;
    GameHarness::Options options;
    options.dataFolder = folder.path();
    return options;
}

// The text round needs altered data and so a game of its own, again shared by the tests of the
// suite. A piece found in one test stays found in the next: the spectacles are used up by one
// test, and the hint test works with the button.
class HobTextListTest : public LocationPlay::GameSuite
{
protected:
    static void SetUpTestSuite()
    {
        startGame(gameWithTextDesk());
        DeskRound::enter(game());
    }

    void SetUp() override
    {
        ASSERT_NE(hob(), nullptr);
        // Stops each test at once if the altered data did not produce a text round; the casts to
        // labels below depend on it.
        ASSERT_EQ(hob()->getListType(), HobBase::TextList);
        game().log().clear();
    }

    void TearDown() override { EXPECT_EQ(Harness::errors(game()), ""); }

    static Hob* hob() { return active<Hob>(game()); }
    static void process(const Fini::Event& event) { game().root().getFsm().processEvent(event); }

    // Finds an entry by its target's id. A missing id throws, which ends the test with a message
    // instead of handing out a reference to nothing.
    static const HobBase::Target& entry(const std::string& id)
    {
        for (const HobBase::Target& target : hob()->getTargets())
            if (target.object_->getId() == id)
                return target;
        throw std::runtime_error("no entry " + id);
    }
    // The cast holds because in a text round the looks are labels, which SetUp has made sure of.
    static std::wstring text(const HobBase::Target& target)
    {
        return static_cast<const Gui::Label*>(target.active_)->getText();
    }
};

TEST_F(HobTextListTest, LabelsFillColumnsOfThreeInCellsTheSizeOfTheirContainer)
{
    const auto& targets = hob()->getTargets();
    ASSERT_EQ(targets.size(), 7u);
    const int width = hob()->getLabels()->getWidth();
    const int height = hob()->getLabels()->getHeight();
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // Column and row of each entry: i / 3 and i % 3. Entry 4 goes to column 1, row 1, so with
    // cells of 100 by 20 it sits at x = 100, y = 20, and the seventh entry opens a third column.
    const std::pair<int, int> cells[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}};
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (const Gui::Widget* widget : {targets[i].active_, targets[i].inactive_, targets[i].overlapped_})
        {
            EXPECT_EQ(widget->getParent(), hob()->getLabels());
            EXPECT_EQ(widget->getX(), width * cells[i].first) << i;
            EXPECT_EQ(widget->getY(), height * cells[i].second) << i;
        }
}

TEST_F(HobTextListTest, ATargetOfSeveralPiecesShowsHowManyAreLeft)
{
    const HobBase::Target& spectacles = entry("spectacles");
    ASSERT_EQ(spectacles.object_->getPieces().size(), 2u);
    // The number is what is left to find and is shown only from two upwards.
    EXPECT_EQ(text(spectacles), L"Spectacles (2)");
    EXPECT_EQ(text(entry("hammer")), L"Hammer") << "one piece: the name alone";

    Gamecore::Sections::ExploreObject& left = *spectacles.object_->getPieces()[0];
    ASSERT_TRUE(left.gotoState("active_clicked"));
    Harness::post(game(), LocationEvents::NotifyHobObjectClicked());
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return text(entry("spectacles")) == L"Spectacles"; }))
        << "one left: the name alone";
    // The entry stays active while one piece is left; the inactive look comes with the last piece
    // and carries the name without a number.
    EXPECT_TRUE(entry("spectacles").active_->isVisible());
    Gamecore::Sections::ExploreObject& right = *spectacles.object_->getPieces()[1];
    ASSERT_TRUE(right.gotoState("active_clicked"));
    Harness::post(game(), LocationEvents::NotifyHobObjectClicked());
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return entry("spectacles").inactive_->isVisible(); }));
    EXPECT_EQ(static_cast<const Gui::Label*>(entry("spectacles").inactive_)->getText(), L"Spectacles");
}

TEST_F(HobTextListTest, AHintFlashesTheFirstMatchingEntryAndHoldsTheColourForTheDelayAtRest)
{
    const FsmConfigValues::Hud& settings = game().root().getConfig().hud_;
    const std::uint32_t flashColour = settings.hintsItemLabelColor;
    const HobBase::Target& button = entry("button");
    const std::uint32_t own = static_cast<const Gui::Label*>(button.active_)->getColor();
    // If both colours were the same, the return to the entry's own colour at the end could not be
    // told from a flash that never ended.
    ASSERT_NE(own, flashColour);

    // The first notice has the right group and an id that merely begins like the button's; the
    // second has the right id in the wrong group. Neither a match by prefix nor a match by id
    // alone would pass.
    process(HudEvents::NotifyHobHintUsed("trinkets", "buttonx"));
    process(HudEvents::NotifyHobHintUsed("tools", "button"));
    for (const HobBase::Target& target : hob()->getTargets())
        EXPECT_EQ(target.flash_.getTarget(), 0.0f) << "group and item must both match";

    process(HudEvents::NotifyHobHintUsed("trinkets", "button"));
    // The target of the flash changes at once, while the colour follows over the next frames.
    EXPECT_EQ(button.flash_.getTarget(), 1.0f);
    float time = 0.0f;
    std::optional<float> restedAt;
    // Runs until the flash turns back by itself. The limit of 30 seconds of game time ends the
    // loop if that never happens.
    while (button.flash_.getTarget() != 0.0f && time < 30.0f)
    {
        game().step(LocationPlay::frame);
        time += LocationPlay::frame;
        // Taken only the first time the colour rests, so the second notice is sent once. Repeating
        // it on each frame would restart the delay again and again, and the flash would not end.
        if (!restedAt && button.flash_.isResting(settings.hintsColorFlash.eps))
        {
            restedAt = time;
            const std::uint32_t shown = static_cast<const Gui::Label*>(button.active_)->getColor();
            // Within the rest threshold of the flash colour.
            EXPECT_TRUE(near(shown, flashColour, 12)) << std::hex << shown << " at rest on the flash colour";
            // A second notice restarts the delay.
            process(HudEvents::NotifyHobHintUsed("trinkets", "button"));
            EXPECT_FLOAT_EQ(button.restoreTime_, settings.hintsColorFlashRestoreDelay);
        }
    }
    // Fails here if the colour never came to rest, before the empty value would be read below.
    ASSERT_TRUE(restedAt);
    // The delay counts from the moment of rest, not from the notice. Time moves in whole frames,
    // hence the slack: with a frame of 0.02 and a delay of 1, the result must lie between 0.99 and
    // 1.04.
    EXPECT_GE(time - *restedAt, settings.hintsColorFlashRestoreDelay - LocationPlay::frame / 2);
    EXPECT_LE(time - *restedAt, settings.hintsColorFlashRestoreDelay + 2 * LocationPlay::frame);
    EXPECT_TRUE(LocationPlay::stepUntil(game(), [&] {
        return static_cast<const Gui::Label*>(entry("button").active_)->getColor() == own;
    })) << "back to its own colour";
    for (const HobBase::Target& target : hob()->getTargets())
    {
        if (target.object_->getId() == "button")
            continue;
        EXPECT_EQ(target.flash_.getTarget(), 0.0f) << target.object_->getId();
    }
}

// ---- a damaged template ----

// The sample data with a list template lacking the image round's inactive look.
GameHarness::Options gameWithDamagedHobTemplate()
{
    namespace fs = std::filesystem;
    static const TemporaryFolder folder;
    fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", folder.path() / "resources",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Overwrites the copied template with one that has two of the three looks. An entry needs all
    // three, so every entry of the round fails.
    std::ofstream(folder.path() / "resources" / "hud" / "common" / "hob.tgui") << R"(<?xml version="1.0"?>
<templates>
  <target_image_active><size width="56" height="56"/></target_image_active>
  <target_image_overlapped><size width="56" height="56"/></target_image_overlapped>
</templates>
)";
    GameHarness::Options options;
    options.dataFolder = folder.path();
    return options;
}

// Stands outside the fixture with a game of its own, because it expects errors in the log, which
// the fixture's TearDown would reject.
TEST(HobListDamagedTemplateTest, EachEntryItCannotBuildIsLoggedAndLeftOutAndTheGameGoesOn)
{
    GameHarness game(gameWithDamagedHobTemplate());
    LocationPlay::enterNewGame(game);
    // A fatal check inside a helper returns from that helper only, so the test has to ask for it
    // here and stop.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    DeskRound::enter(game);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    game.step(LocationPlay::frame, 3);

    const Hob* hob = active<Hob>(game);
    ASSERT_NE(hob, nullptr);
    EXPECT_TRUE(hob->getTargets().empty());
    // At least one message for each target; more are allowed, since the same entry may be tried
    // again.
    EXPECT_GE(game.log().count("\"/hud/common/hob.tgui\", item \"target_image_inactive\": "),
              DeskRound::link(game).getTargets().size());
    EXPECT_TRUE(game.log().contains("entry \"hammer\" left out"));
    // Looks that could be built for an entry must be removed along with it, or they would remain
    // in the container without an owner in the list.
    EXPECT_EQ(hob->getImages()->getNumChildren(), 0u) << "nothing of the broken entries stays";
    game.step(LocationPlay::frame, 5);
    EXPECT_NE(active<FsmStates::LocationStates::Explore>(game), nullptr) << "the game goes on in the desk";
}
}
