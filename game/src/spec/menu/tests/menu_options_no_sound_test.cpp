// The options screen in a game without a sound device. OpenAL reads its
// driver list once a process, so this runs in a program of its own.
#include "game/src/spec/menu/tests/options_screen.h"

#include "game/src/fsm/tests/dialog_steps.h"

#include "engine/internals/engine/gui/checkbox.h"
#include "engine/internals/engine/gui/slider.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/testing/scoped_environment.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace OptionsScreen;

// Text moves on by itself when its voice ends; no device, no voice.
TEST(OptionsWithoutSound, AutoAdvanceIsRefusedWithItsMessageAndTheTestSoundsStaySilent)
{
    const ScopedEnvironment noDevice("ALSOFT_DRIVERS", "no-such-driver");
    GameHarness game;
    ASSERT_TRUE(Harness::reachMainMenu(game));
    // The menu may tell once that there is no sound.
    if (!DialogSteps::shownSystemDialog(game).empty())
        DialogSteps::answerSystemDialog(game, "button_ok");
    game.log().clear();
    Options* options = openFromMainMenu(game);
    ASSERT_NE(options, nullptr);
    Gui::CheckBox* box = find<Gui::CheckBox>(*options, "auto_advance_text");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked()) << "the settings turn it off without a device";

    Harness::click(game, *box);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(game.root().isTextAutoAdvanceEnabled());
    game.step(Harness::frame);
    EXPECT_EQ(DialogSteps::shownSystemDialog(game),
              std::string("message: ") +
                  StringBase::instance()->getString(CrcString("ui/menu/options/msg_no_auto_advance_text")));
    DialogSteps::answerSystemDialog(game, "button_ok");
    EXPECT_FALSE(box->isChecked());

    const Gui::Slider* env = find<Gui::Slider>(*options, "env_volume");
    ASSERT_NE(env, nullptr);
    hover(game, *env);
    EXPECT_FALSE(options->getEnvTestSound());
    EXPECT_EQ(Harness::errors(game), "");
}
}
