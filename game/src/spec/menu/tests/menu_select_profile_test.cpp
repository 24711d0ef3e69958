// The list of profiles in the running sample game: the highlight and its
// wrap-around, the full store, deletion with its confirmation and flush,
// switching on close without one, and a store with no current profile.
#include "game/src/spec/menu/tests/profile_screens.h"

#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/sound/sound_thread.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
using namespace ProfileScreens;
using FsmStates::MenuStates::ActiveStates::Main;
using Harness::active;
using Harness::frame;

// The format takes exactly one int: "button_profile_%02d" with slot 2 gives "button_profile_02".
// The buffer holds 31 characters and the terminator; snprintf would cut a longer id short, and the
// lookup would then be for a different widget.
std::string slotId(const char* format, int slot)
{
    char id[32];
    std::snprintf(id, sizeof(id), format, slot);
    return id;
}

class SelectProfileTest : public ::testing::Test
{
protected:
    void SetUp() override { game_ = startInMainMenu(home_); }

    GameHarness& game() { return *game_; }
    // Looked up afresh on each call, because tests leave the screen and enter it again, so a kept
    // pointer would go stale. It is null while another screen is active; gui(), enabled() and
    // clickSlot() dereference it and so need the list to be open.
    SelectProfile* screen() { return active<SelectProfile>(game()); }
    const Gui::GuiManager& gui() { return screen()->getGuiManager(); }
    bool enabled(const char* id) { return button(gui(), id).isEnabled(); }
    Serializer& store() { return game().root().getSerializer(); }

    // Slots count from 1 and profile indexes from 0, so clickSlot(2) picks the profile at index 1.
    void clickSlot(int slot) { click(game(), gui(), slotId("button_profile_%02d", slot).c_str()); }

    // What each of the five slots draws, "*" before the highlighted one and
    // "_" for no name: "A *B _ _ _". Only slots with a name take clicks.
    std::string slotsShown()
    {
        std::string shown;
        for (int slot = 1; slot <= 5; ++slot)
        {
            // Each slot has two backgrounds, and the visible one tells whether the slot is
            // highlighted. The check below fails if both or neither are drawn.
            const bool highlighted = widget(gui(), slotId("bg_profile_hl_%02d", slot).c_str()).isVisible();
            EXPECT_NE(highlighted, widget(gui(), slotId("bg_profile_%02d", slot).c_str()).isVisible()) << slot;
            // The name comes from the label that belongs to the visible background. The cast is to
            // a reference, so a widget of another type throws instead of giving null.
            const auto& label = dynamic_cast<Gui::Label&>(
                widget(gui(), slotId(highlighted ? "label_profile_hl_%02d" : "label_profile_%02d", slot).c_str()));
            const std::string name = PhysFsExt::wstringToUtf8(label.getText().c_str());
            EXPECT_EQ(widget(gui(), slotId("button_profile_%02d", slot).c_str()).isVisible(), !name.empty()) << slot;
            // For Ann and Bo with Bo highlighted, the passes append "Ann", " *Bo", " _", " _" and
            // " _". The star goes before the name, so an empty highlighted slot would read "*_".
            shown += std::string(shown.empty() ? "" : " ") + (highlighted ? "*" : "") + (name.empty() ? "_" : name);
        }
        return shown;
    }

    // Presses delete, checks the whole text of the question and answers it with the button id
    // given in answer. The profile must already be highlighted, as name only serves the
    // comparison. A failed ASSERT here leaves this helper only, not the calling test.
    void confirmDelete(const char* answer, const std::string& name)
    {
        click(game(), gui(), "button_delete");
        ASSERT_TRUE(Harness::stepUntil(
            game(), [&] { return !shownDialog(game()).empty(); }, 10));
        EXPECT_EQ(shownDialog(game()), "confirmation: Delete the player \"" + name + "\" and their saved game?");
        DialogSteps::answerSystemDialog(game(), answer);
        ASSERT_TRUE(Harness::stepUntil(
            game(), [&] { return shownDialog(game()).empty(); }, 10));
        // One more frame after the dialog has gone, so that callers read the slots and the store
        // after the answer has had a frame to take effect.
        game().step(frame);
    }

    // Declared before game_, so it is destroyed after it: the folder outlives the game that was
    // started on it.
    TemporaryFolder home_;
    std::unique_ptr<GameHarness> game_;
};

TEST_F(SelectProfileTest, PreviousAndNextMoveTheHighlightRoundTheListAndDoNothingForOneProfile)
{
    // current is a zero-based index. Previous from index 0 of three wraps to index 2, drawn as
    // "Ann Bo *Cy"; next from index 2 wraps to index 0. With one profile both directions land on
    // index 0 again.
    const struct
    {
        std::vector<std::string> profiles;
        std::uint32_t current;
        const char* button;
        const char* shown;
    } cases[] = {
        {{"Ann", "Bo", "Cy"}, 0, "button_prev_profile", "Ann Bo *Cy _ _"},
        {{"Ann", "Bo", "Cy"}, 2, "button_next_profile", "*Ann Bo Cy _ _"},
        {{"Ann", "Bo", "Cy"}, 1, "button_prev_profile", "*Ann Bo Cy _ _"},
        {{"Ann", "Bo", "Cy"}, 1, "button_next_profile", "Ann Bo *Cy _ _"},
        {{"Ann"}, 0, "button_prev_profile", "*Ann _ _ _ _"},
        {{"Ann"}, 0, "button_next_profile", "*Ann _ _ _ _"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.profiles.size()) + " profiles from " + std::to_string(c.current) + ", " +
                     c.button);
        storeProfiles(game(), c.profiles, c.current);
        openSelectProfile(game());
        click(game(), gui(), c.button);
        EXPECT_EQ(slotsShown(), c.shown);
        EXPECT_EQ(store().getCurrentProfileIndex(), c.current) << "only closing switches";
        // Leaves by a direct transition instead of the close button, so the highlight is not made
        // current and the next case opens the list anew.
        game().root().getFsm().transit(*screen(), &Main::getStateDescriptor());
    }
}

TEST_F(SelectProfileTest, CreateIsDisabledOnceTheStoreHoldsTheMostProfilesAllowed)
{
    // The cases below rest on this limit: four names leave one place free and five fill the store.
    ASSERT_EQ(game().root().getConfig().maxProfiles_, 5u);
    for (const bool full : {false, true})
    {
        SCOPED_TRACE(full ? "full" : "one free");
        std::vector<std::string> names{"A", "B", "C", "D"};
        if (full)
            names.emplace_back("E");
        storeProfiles(game(), names, 0);
        openSelectProfile(game());
        EXPECT_EQ(enabled("button_create"), !full);
        game().root().getFsm().transit(*screen(), &Main::getStateDescriptor());
    }
}

TEST_F(SelectProfileTest, AConfirmedDeletionIsWrittenAtOnceAndTheHighlightMovesToTheNewLast)
{
    storeProfiles(game(), {"Ann", "Bo", "Cy"}, 2);
    // Saved while Cy is current, so the value belongs to Cy's settings. 0.125 is exact in binary,
    // which lets the volume be compared without a tolerance.
    game().root().getMusicThread().setVolume(0.125f);
    game().root().saveSettings();
    openSelectProfile(game());

    // The refusal comes first, while all three profiles still exist, so the same question can be
    // asked again and confirmed.
    confirmDelete("button_no", "Cy");
    EXPECT_EQ(slotsShown(), "Ann Bo *Cy _ _") << "a refusal deletes nothing";

    confirmDelete("button_yes", "Cy");
    EXPECT_EQ(slotsShown(), "Ann *Bo _ _ _") << "the deleted one's slot is empty at once";
    EXPECT_EQ(storedProfiles(game()).names, (std::vector<std::string>{"Ann", "Bo"}));
    // The store left no profile current; the settings are the defaults again.
    EXPECT_EQ(store().getCurrentProfileIndex(), std::nullopt);
    // Only a difference from Cy's volume is checked, so the test does not depend on what the
    // default volume is.
    EXPECT_NE(game().root().getMusicThread().getVolume(), 0.125f);
    EXPECT_TRUE(enabled("button_delete"));
    EXPECT_TRUE(enabled("button_close"));

    click(game(), gui(), "button_close");
    ASSERT_TRUE(Harness::stepUntil(
        game(), [&] { return active<Main>(game()) != nullptr; }, 5));
    // The deletion left index 1 highlighted but nothing current; closing is what makes Bo current.
    EXPECT_EQ(store().getCurrentProfileIndex(), 1u) << "the highlighted one";
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(SelectProfileTest, DeletingAProfileBeforeTheLastMovesTheOthersUp)
{
    storeProfiles(game(), {"Ann", "Bo", "Cy"}, 0);
    openSelectProfile(game());
    // Highlights Bo at index 1 while Ann at index 0 stays current. Once Bo is gone, Cy moves from
    // index 2 to 1, and the highlight, still at index 1, is on Cy.
    clickSlot(2);
    confirmDelete("button_yes", "Bo");
    EXPECT_EQ(slotsShown(), "Ann *Cy _ _ _");
    EXPECT_EQ(storedProfiles(game()).names, (std::vector<std::string>{"Ann", "Cy"}));
}

// The name is shown as it is: neither a string-id reference nor the
// prompt's own marker in it is read.
TEST_F(SelectProfileTest, TheDeletionQuestionShowsTheHighlightedNameAsItIs)
{
    for (const char* name : {"Bo", "$(menu/main/profile)$", "%1 %1"})
    {
        SCOPED_TRACE(name);
        storeProfiles(game(), {"Ann", name}, 1);
        openSelectProfile(game());
        // The helper compares the complete question, so a name that was looked up or substituted
        // would fail there. Refusing keeps the deletion itself out of this test.
        confirmDelete("button_no", name);
        game().root().getFsm().transit(*screen(), &Main::getStateDescriptor());
    }
}

TEST_F(SelectProfileTest, WithEveryProfileDeletedOnlyCreateRemains)
{
    storeProfiles(game(), {"Ann"}, 0);
    openSelectProfile(game());
    confirmDelete("button_yes", "Ann");
    EXPECT_EQ(slotsShown(), "_ _ _ _ _");
    EXPECT_EQ(screen()->getHighlightedProfileIndex(), std::nullopt);
    EXPECT_FALSE(enabled("button_delete"));
    EXPECT_FALSE(enabled("button_close"));
    EXPECT_TRUE(enabled("button_create"));
    EXPECT_EQ(storedProfiles(game()), (StoredProfiles{{}, std::nullopt}));

    click(game(), gui(), "button_create");
    ASSERT_TRUE(Harness::stepUntil(
        game(), [&] { return active<CreateProfile>(game()) != nullptr; }, 5));
    // The text is queued input; the step after it lets the create screen take it in before the
    // button is clicked.
    game().pushText("Dot");
    game().step(frame);
    click(game(), active<CreateProfile>(game())->getGuiManager(), "button_create_profile");
    ASSERT_TRUE(Harness::stepUntil(
        game(), [&] { return active<Main>(game()) != nullptr; }, 5));
    // The new profile is also the current one, at index 0, where before there was none.
    EXPECT_EQ(storedProfiles(game()), (StoredProfiles{{"Dot"}, 0}));
}

TEST_F(SelectProfileTest, ClosingOnAnotherProfileSwitchesToItsSettingsWithoutWritingTheStore)
{
    // Bo is current at first, so the volume saved next goes into Bo's settings. Switching to Ann
    // and loading then replaces the volume in use; without that load it would still be 0.125 and
    // the check after closing would prove nothing.
    storeProfiles(game(), {"Ann", "Bo"}, 1);
    game().root().getMusicThread().setVolume(0.125f);
    game().root().saveSettings();
    store().switchToProfile(0);
    ASSERT_TRUE(store().flush());
    game().root().loadSettings();
    // Taken after the flush, so a difference later can only come from a write made after this
    // point.
    const std::vector<std::uint8_t> onDisk = fileBytes(store().getFilePath());

    openSelectProfile(game());
    clickSlot(2);
    EXPECT_EQ(slotsShown(), "Ann *Bo _ _ _");
    click(game(), gui(), "button_close");
    ASSERT_TRUE(Harness::stepUntil(
        game(), [&] { return active<Main>(game()) != nullptr; }, 5));
    EXPECT_EQ(store().getCurrentProfileIndex(), 1u);
    EXPECT_EQ(game().root().getMusicThread().getVolume(), 0.125f);
    EXPECT_TRUE(fileBytes(store().getFilePath()) == onDisk) << "not written on close";
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(SelectProfileTest, ClosingOnTheCurrentProfileReloadsNothing)
{
    storeProfiles(game(), {"Ann", "Bo"}, 0);
    // A second marker besides the volume: both must survive closing, which shows that neither the
    // settings nor this flag were touched.
    Harness::gameState(game()).setBadVersionShown(true);
    // Set but not saved: a reload of the settings would undo it.
    game().root().getMusicThread().setVolume(0.25f);
    openSelectProfile(game());
    click(game(), gui(), "button_close");
    ASSERT_TRUE(Harness::stepUntil(
        game(), [&] { return active<Main>(game()) != nullptr; }, 5));
    EXPECT_EQ(game().root().getMusicThread().getVolume(), 0.25f);
    EXPECT_TRUE(Harness::gameState(game()).isBadVersionShown());
}

TEST_F(SelectProfileTest, CancelOnTheCreateScreenReturnsToTheList)
{
    storeProfiles(game(), {"Ann"}, 0);
    openSelectProfile(game());
    click(game(), gui(), "button_create");
    ASSERT_TRUE(Harness::stepUntil(
        game(), [&] { return active<CreateProfile>(game()) != nullptr; }, 5));
    click(game(), active<CreateProfile>(game())->getGuiManager(), "button_cancel");
    // Waits for the list to be active again, since slotsShown() reads its widgets through
    // screen().
    ASSERT_TRUE(Harness::stepUntil(
        game(), [&] { return screen() != nullptr; }, 5));
    EXPECT_EQ(slotsShown(), "*Ann _ _ _ _");
}

// A store can hold profiles with none current (after the current last one
// was deleted, or read from a damaged file): nothing is highlighted then,
// and delete and close wait for the player to pick one.
TEST_F(SelectProfileTest, WithNothingHighlightedDeleteAndCloseDoNothing)
{
    storeProfiles(game(), {"Ann", "Bo"}, std::nullopt);
    openSelectProfile(game());
    EXPECT_EQ(slotsShown(), "Ann Bo _ _ _");
    EXPECT_FALSE(enabled("button_delete"));
    EXPECT_FALSE(enabled("button_close"));

    // Clicks on the disabled close button and on next must both leave the list as it is: next has
    // no highlighted index to start from.
    click(game(), gui(), "button_close");
    click(game(), gui(), "button_next_profile");
    game().step(frame, 2);
    ASSERT_NE(screen(), nullptr) << "no main menu without a profile";
    EXPECT_EQ(slotsShown(), "Ann Bo _ _ _");

    // As a confirmation that was already on its way would.
    game().log().clear();
    // Posting the event goes round the disabled delete button and the dialog, straight to the
    // handler. The log was cleared first, so the error found below stems from this event.
    Harness::post(game(), SelectProfile::EventDeleteProfile());
    game().step(frame);
    EXPECT_EQ(storedProfiles(game()).names, (std::vector<std::string>{"Ann", "Bo"}));
    EXPECT_NE(Harness::errors(game()).find("highlightedProfileIndex_"), std::string::npos);

    // Picking a slot by hand is the way out of this state: index 0 becomes highlighted, and both
    // buttons come alive.
    clickSlot(1);
    EXPECT_EQ(slotsShown(), "*Ann Bo _ _ _");
    EXPECT_TRUE(enabled("button_delete"));
    EXPECT_TRUE(enabled("button_close"));
}
}
