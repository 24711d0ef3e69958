// Cutscenes in a game without a sound device. OpenAL reads its driver list
// once a process, so these run in a program of their own.
#include "game/src/fsm/cutscene/tests/cutscene_game.h"

#include "engine/internals/logger/testing/scoped_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace CutsceneTesting::NoSound
{
// Without a sound device no voice can end a text: the keywords are logged and
// ignored, whatever the voice.
class CutsceneWithoutSound : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        noDevice_ = std::make_unique<ScopedEnvironment>("ALSOFT_DRIVERS", "no-such-driver");
        game_ = std::make_unique<CutsceneGame>();
    }
    static void TearDownTestSuite()
    {
        game_.reset();
        noDevice_.reset();
    }

    static inline std::unique_ptr<ScopedEnvironment> noDevice_;
    static inline std::unique_ptr<CutsceneGame> game_;
};

TEST_F(CutsceneWithoutSound, VoiceDrivenDurationsAreIgnored)
{
    game_->close();
    FsmStates::CutsceneOpened* cutscene =
        game_->start(R"(<gui_layout src="layout.gui"/><subtitles>)"
                     R"(<text id="a" voice="/sound/sfx/drip.ogg" duration="auto"/><text id="b" duration="autoadv"/>)"
                     R"(<text id="c"/></subtitles><scripted/>)");
    ASSERT_NE(cutscene, nullptr);
    EXPECT_TRUE(game_->harness().log().contains("no sound device available - duration=\"auto\" won't work"));
    EXPECT_TRUE(game_->harness().log().contains("no sound device available - duration=\"autoadv\" won't work"));
    EXPECT_FALSE(cutscene->getTexts()[0].durationAuto_);
    EXPECT_FALSE(cutscene->getTexts()[1].durationAuto_);
    game_->step(0.5f, 4);
    EXPECT_EQ(game_->shownText(), "a") << "only time, a script or the next text ends it";
}
}
