// Velto's face and speech panels over the sample yard, driven through the
// machine at the harness's fixed frame time: the opening a queued message
// starts, the HUD lock, the text held until the panel shows, the voice, the
// clicks, the follow-up scripts and the closing.
#include "game/src/spec/hud/tests/velto_play.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/root.h"
#include "game/src/localization/string_base.h"
#include "game/src/gamecore/reversible_animation.h"

#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label_ex.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/renderable_component.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace FsmStates::HudStates;
using LocationPlay::frame;
using VeltoPlay::active;

// Short enough for a test: the interface's click stands in for a voice.
constexpr const char* shortVoice = "/sound/sfx/ui/sfx_btn_click.ogg";
// Tests that need this voice to end stop it by hand instead of waiting for it.
constexpr const char* longVoice = "/sound/voices/velto/welcome.ogg";
// Where the tests send their own mouse events.
constexpr int eventX = 460;
// The same point that clickPanel uses.
constexpr int eventY = 735;

// Checks around each test that the HUD's input lock returns to its old value and that nothing was
// logged as an error. Auto-advance is off unless a test turns it on.
class VeltoTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        VeltoPlay::closeBoth(game());
        game().root().setTextAutoAdvanceEnabled(false);
        // Read after the closing, so a lock held by a face left open is not taken for the normal
        // value.
        lockBefore_ = hud().getLockInput();
        game().log().clear();
    }

    void TearDown() override
    {
        // Comes before the lock check, so a test may end with the panels still open.
        VeltoPlay::closeBoth(game());
        game().root().setTextAutoAdvanceEnabled(true);
        EXPECT_EQ(hud().getLockInput(), lockBefore_) << "every lock given back";
        EXPECT_EQ(LocationPlay::errors(game()), "");
    }

    static FsmStates::Hud& hud() { return *active<FsmStates::Hud>(game()); }
    // The live queue itself, so a push here is what the face finds at the next step.
    static std::deque<Gamecore::VeltoMessage>& queue() { return VeltoPlay::model(game()).getVeltoMessages(); }
    // Null while the speech is closed, so it also serves as the test for an open panel.
    static VeltoSpeechOpen* open() { return active<VeltoSpeechOpen>(game()); }
    static VeltoSpeech& speech() { return VeltoPlay::speech(game()); }
    static SceneTextEx& text() { return VeltoPlay::text(game()); }
    static std::wstring shownText() { return text().getText(); }
    static std::wstring stringOf(const char* id) { return VeltoPlay::stringOf(id); }
    static void click() { VeltoPlay::clickPanel(game()); }
    // The frames a whole text of the string table stays after its voice.
    static int framesToRead(const char* id)
    {
        // The cast drops the fraction, so the count can fall just short of the full reading time;
        // the tests step a few frames more before they expect a move.
        return static_cast<int>(VeltoSpeechOpen::readingTimePerChar * static_cast<float>(stringOf(id).size()) / frame);
    }
    static bool voicePlays() { return VeltoPlay::voicePlays(game()); }
    // Queued while both are closed: the face opens them with its call.
    static void call(std::vector<Gamecore::VeltoMessage> messages)
    {
        for (Gamecore::VeltoMessage& m : messages)
            queue().push_back(std::move(m));
        // As a fatal assertion in a helper, it ends this function only, and the calling test runs
        // on.
        ASSERT_TRUE(VeltoPlay::stepUntilShown(game()));
    }

    // The lock count with both panels closed; an open face adds one to it.
    std::int32_t lockBefore_ = 0;
};

TEST_F(VeltoTest, AQueuedMessageOpensBothPanelsOnceWithOneCallAndLocksTheHud)
{
    EXPECT_EQ(active<VeltoEmotionClosed>(game()) != nullptr, true);
    const std::vector<int> held = game().root().getSfxIds();
    // Ids above this one are new. It relies on ids growing, and -1 stands for an empty list.
    const int newest = held.empty() ? -1 : held.back();
    queue().push_back(VeltoPlay::message("velto/shard_two"));
    // A set, because an effect that sounds over several frames is seen again in each of them.
    std::set<int> played;
    for (int i = 0; i < 12; ++i)
    {
        game().step(frame);
        for (const int id : game().root().getSfxIds())
            if (id > newest)
                played.insert(id);
        // A single step must open both panels, with the slide begun but not finished.
        if (i == 0)
        {
            ASSERT_NE(active<VeltoEmotionOpen>(game()), nullptr);
            ASSERT_NE(open(), nullptr);
            EXPECT_GT(speech().getHider()->getProgress(), 0.0f) << "animated, not instant";
        }
    }
    // Exactly one effect over twelve frames: two panels open, but the call sounds once.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(game().root().getSfxName(*played.begin()).value_or("(ended)"), FsmStates::Root::veltophoneCallSound);
    // Only one lock is taken, although two panels are open.
    EXPECT_EQ(hud().getLockInput(), lockBefore_ + 1) << "one lock while the face shows";
    EXPECT_EQ(VeltoPlay::emotion(game()).getCurrentEmotion(),
              CrcString("/hud/common/anims/veltophone/emotions/cheerful"));
}

TEST_F(VeltoTest, TheTextWaitsUnseenAndSilentUntilThePanelStandsShownThenTypesWithItsVoice)
{
    queue().push_back(VeltoPlay::message("velto/shard_two", longVoice));
    // Long enough to open the panel but not to finish its slide, so the text is caught while it
    // waits.
    game().step(frame, 2);
    ASSERT_NE(open(), nullptr);
    ASSERT_GT(speech().getHider()->getProgress(), 0.0f);
    EXPECT_EQ(shownText(), stringOf("velto/shard_two")) << "laid out at once";
    EXPECT_TRUE(text().isFadingIn());
    // The text is already in its fade-in but held, so no character advances while the panel moves.
    EXPECT_TRUE(text().isCharacterwiseFadePaused());
    EXPECT_FALSE(open()->getVoiceStream());

    // Waits for the typing to resume, not for the panel, so the next check can prove that the
    // panel was ready by then.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return !text().isCharacterwiseFadePaused(); }, 20));
    EXPECT_TRUE(speech().isFullyShown()) << "resumed only once shown";
    EXPECT_TRUE(voicePlays()) << "the voice starts with the typing";
    const std::vector<float>& alphas = text().getCharacterAlphas();
    // Guards the call to back(), which needs at least one character.
    ASSERT_FALSE(alphas.empty());
    EXPECT_LT(alphas.back(), 1.0f) << "the last character still to come";
}

TEST_F(VeltoTest, AClickCompletesTheTextKeepingTheVoiceTheNextLeavesTheMessageAndStopsIt)
{
    call({VeltoPlay::message("velto/shard_one", longVoice), VeltoPlay::message("velto/shard_two", longVoice)});
    game().step(frame);
    ASSERT_TRUE(text().isFadingIn());
    // The first click on a typing text only completes it; the message stays in the queue and its
    // voice goes on.
    click();
    EXPECT_FALSE(text().isFading()) << "the whole text shows";
    // The alphas are read after another frame, once the text has been updated with its finished
    // fade.
    game().step(frame);
    const std::vector<float>& alphas = text().getCharacterAlphas();
    EXPECT_TRUE(std::all_of(alphas.begin(), alphas.end(), [](float a) { return a == 1.0f; }));
    EXPECT_TRUE(voicePlays()) << "the voice goes on";
    EXPECT_EQ(queue().size(), 2u);

    // Kept before the click, because afterwards the panel answers with the second message's
    // stream.
    const SoundStreamHandle first = open()->getVoiceStream();
    click();
    EXPECT_EQ(queue().size(), 1u);
    EXPECT_EQ(shownText(), stringOf("velto/shard_two"));
    EXPECT_TRUE(text().isFadingIn());
    EXPECT_FALSE(text().isCharacterwiseFadePaused()) << "the next message types at once";
    EXPECT_NE(open()->getVoiceStream(), first) << "with its own voice";
    // The old stream may linger for a while as it fades, so this waits instead of checking at
    // once.
    EXPECT_TRUE(VeltoPlay::soundEnds(game(), first)) << "the first voice fades out";
}

// One way for a voice to end, with left being how many of the two messages remain once the reading
// time has passed.
struct VoiceEndCase
{
    const char* name;
    bool autoAdvance;
    bool textWholeFirst;
    std::size_t left;
};

// With auto-advance on and the text complete, the queue goes from 2 to 1. If the text was still
// typing when the voice ended, or auto-advance is off, it stays at 2.
TEST_F(VeltoTest, AnEndedVoiceMovesOnOnlyWithAutoAdvanceAndTheWholeText)
{
    const VoiceEndCase cases[] = {
        {"auto-advance, text whole", true, true, 1},
        {"auto-advance, still typing", true, false, 2},
        {"no auto-advance", false, true, 2},
    };
    for (const VoiceEndCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set again for every row, since SetUp switched it off and the rows differ.
        game().root().setTextAutoAdvanceEnabled(c.autoAdvance);
        // The second message has no voice, so nothing moves it on and the first row stops at 1.
        call({VeltoPlay::message("velto/welcome", longVoice), VeltoPlay::message("velto/shard_two")});
        game().step(frame);
        if (c.textWholeFirst)
            click();
        ASSERT_TRUE(voicePlays());
        // The voice's end, as the sound thread reports it.
        game().root().getSoundFxThread().stopSound(open()->getVoiceStream(), 0.0f);
        game().step(frame);
        // The panel lets go of the stream in the next step, which is how it notices the end.
        EXPECT_FALSE(open()->getVoiceStream());
        EXPECT_EQ(queue().size(), 2u) << "never at once";
        // Typed out later, it waits for a click; whole, it waits to be read.
        game().step(frame, 30);
        EXPECT_EQ(queue().size(), 2u);
        const int readingFrames = framesToRead("velto/welcome");
        // Together with the 31 frames already stepped, this goes past the whole reading time.
        game().step(frame, readingFrames);
        EXPECT_EQ(queue().size(), c.left);
        VeltoPlay::closeBoth(game());
    }
}

TEST_F(VeltoTest, AnEndedVoiceLeavesTheWholeTextUpUntilItIsReadOrAClickMovesOn)
{
    game().root().setTextAutoAdvanceEnabled(true);
    for (const bool clickWhileReading : {false, true})
    {
        SCOPED_TRACE(clickWhileReading ? "a click while it is read" : "read to the end");
        call({VeltoPlay::message("velto/shard_two", longVoice), VeltoPlay::message("velto/shard_all")});
        // Typed to the end without a click, the other way for a text to become complete.
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return !text().isFading(); }));
        // The voice ends as the last character shows.
        game().root().getSoundFxThread().stopSound(open()->getVoiceStream(), 0.0f);
        game().step(frame);
        EXPECT_FALSE(open()->getVoiceStream());
        const int readingFrames = framesToRead("velto/shard_two");
        // Stops six frames short of the reading time, so the message must still be there. The ten
        // frames in the other branch then carry it past the end, while a click has to move on
        // without that wait.
        game().step(frame, readingFrames - 6);
        EXPECT_EQ(queue().size(), 2u) << "still read";
        EXPECT_EQ(shownText(), stringOf("velto/shard_two"));
        if (clickWhileReading)
            click();
        else
            game().step(frame, 10);
        EXPECT_EQ(queue().size(), 1u) << "moved on";
        VeltoPlay::closeBoth(game());
    }
}

TEST_F(VeltoTest, ARealVoiceEndingOnTheNullDeviceMovesOnWithAutoAdvanceAndAMessageWithoutOneNever)
{
    game().root().setTextAutoAdvanceEnabled(true);
    // Typed out within a frame, before the short voice can have ended.
    call({VeltoPlay::message("ui/dialogs/ok", shortVoice), VeltoPlay::message("velto/shard_two"),
          VeltoPlay::message("velto/shard_all")});
    game().step(frame);
    // The stream has to exist here, or waiting for its end would prove nothing.
    ASSERT_TRUE(open()->getVoiceStream());
    // Here the voice runs out by itself in the sound thread instead of being stopped by the test.
    ASSERT_TRUE(VeltoPlay::soundEnds(game(), open()->getVoiceStream()));
    EXPECT_TRUE(LocationPlay::stepUntil(
        game(), [] { return queue().size() == 2u; }, 60))
        << "the voice's end moved on, its two characters read";
    EXPECT_EQ(shownText(), stringOf("velto/shard_two"));
    // The second text types out within these frames, yet without a voice there is no end to move
    // it on.
    game().step(frame, 30);
    EXPECT_FALSE(text().isFading());
    EXPECT_EQ(queue().size(), 2u) << "no voice, no advance";
}

// Velto's face, as the image's node plays it: still moving after a whole
// round of its 0.4 s set, or resting on its last picture.
bool faceMoves(GameHarness& game)
{
    // Needs an emotion to be set, because the optional is dereferenced. A face without a matching
    // animation entry counts as resting.
    const VeltoEmotion& face = VeltoPlay::emotion(game);
    SceneNode::AnimationEntry* entry =
        face.getEmotionImage()->getSceneNode().findAnimationSetEntry(*face.getCurrentEmotion());
    return entry && entry->instance->isPlaying();
}

// The order in which typing and voice end. The face must move until the second of them is over,
// whichever it is.
struct TalkCase
{
    const char* name;
    // Null means no voice; the test turns it into an empty string, since a std::string cannot be
    // made from a null pointer.
    const char* voice;
    // What ends first: the typing (by a click) or the voice.
    bool typingEndsFirst;
};

TEST_F(VeltoTest, TheFaceTalksWhileTheWordsTypeOrTheVoicePlaysThenRests)
{
    const TalkCase cases[] = {
        {"the voice outlasting the words", longVoice, true},
        {"the words outlasting the voice", longVoice, false},
        {"words without a voice", nullptr, false},
    };
    for (const TalkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        call({VeltoPlay::message("velto/welcome", c.voice ? c.voice : "")});
        game().step(frame, 6);
        ASSERT_TRUE(text().isFading());
        EXPECT_TRUE(faceMoves(game())) << "past a round of the set, the words still typing";
        // Ends the first of the two. The row without a voice does nothing here, as its words are
        // simply left typing.
        if (c.typingEndsFirst)
            click();
        else if (c.voice)
            game().root().getSoundFxThread().stopSound(open()->getVoiceStream(), 0.0f);
        // Longer than one round of the set, so a face that was merely finishing its round would
        // have stopped by now.
        game().step(frame, 6);
        EXPECT_TRUE(faceMoves(game())) << "the other still goes on";
        // Ends the other one. Where the words are still typing, the click completes them and does
        // not leave the message, so the face stays open and can be seen to rest.
        if (c.typingEndsFirst)
            game().root().getSoundFxThread().stopSound(open()->getVoiceStream(), 0.0f);
        else
            click();
        game().step(frame, 2);
        EXPECT_FALSE(faceMoves(game()));
        VeltoPlay::closeBoth(game());
    }
}

TEST_F(VeltoTest, ThePauseHoldsTheVoiceAndTheClicks)
{
    call({VeltoPlay::message("velto/shard_one", longVoice)});
    game().step(frame);
    ASSERT_TRUE(voicePlays());
    // Asks the stream inside the sound thread's callback; the answer stays false if the callback
    // does not run.
    const auto voicePaused = [] {
        bool paused = false;
        game().root().getSoundFxThread().useSound(open()->getVoiceStream(),
                                                  [&](SoundStream& stream) { paused = stream.isPaused(); });
        return paused;
    };
    Harness::post(game(), GameEvents::Pause());
    game().step(frame, 2);
    EXPECT_TRUE(voicePaused());
    // Sent straight to the open state, once during the pause and once after it, so the same event
    // shows both answers: unhandled, then handled.
    const HudEvents::MouseEvent release(FsmEvents::MouseEvent::LeftRelease, eventX, eventY, 0, false);
    EXPECT_EQ(open()->dispatch(release).kind, Fini::Result::Kind::Unhandled);
    EXPECT_TRUE(text().isFading()) << "no click reached the text";
    Harness::post(game(), GameEvents::Unpause());
    game().step(frame, 2);
    EXPECT_FALSE(voicePaused());
    EXPECT_EQ(open()->dispatch(release).kind, Fini::Result::Kind::Handled);
}

TEST_F(VeltoTest, EachFollowUpScriptRunsAsItsMessageIsLeftAndItsCallsQueueBehind)
{
    // Only the first message has a script, so the goal can come from nothing but leaving that
    // message.
    call({VeltoPlay::message("velto/shard_one", {}, "/scenes/common/story.lua#onLensCallHeard"),
          VeltoPlay::message("velto/shard_two")});
    Gamecore::Journal& journal = VeltoPlay::model(game()).getJournal();
    const auto goalGiven = [&] { return journal.getMap(Gamecore::MID_PresentDays).isMarkerActive("goal_lens"); };
    // The goal must not be there beforehand, or the later check would pass without the script.
    ASSERT_FALSE(goalGiven());
    // This click completes the text, the next one leaves the message, and only leaving runs the
    // script.
    click();
    EXPECT_FALSE(goalGiven()) << "not while the text completes";
    click();
    EXPECT_TRUE(goalGiven());
    // The message already waiting comes next, so nothing the script may have queued got in front
    // of it.
    EXPECT_EQ(shownText(), stringOf("velto/shard_two"));
}

TEST_F(VeltoTest, TheLastMessageClosesBothPanelsAnimatedAndGivesTheLockBack)
{
    call({VeltoPlay::message("velto/shard_two")});
    EXPECT_EQ(hud().getLockInput(), lockBefore_ + 1);
    click();
    click();
    EXPECT_TRUE(queue().empty());
    // Both states close with the click that leaves the last message, while the panels themselves
    // are still sliding.
    ASSERT_NE(active<VeltoSpeechClosed>(game()), nullptr);
    ASSERT_NE(active<VeltoEmotionClosed>(game()), nullptr);
    EXPECT_LT(speech().getHider()->getProgress(), 1.0f) << "animated";
    EXPECT_LT(VeltoPlay::emotion(game()).getHider()->getProgress(), 1.0f);
    // The lock is given back at once and does not wait for the slide to end.
    EXPECT_EQ(hud().getLockInput(), lockBefore_);
    // Steps to the very end of both slides, so the final check also shows that an empty queue does
    // not reopen the speech.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(),
        [] {
            return speech().getHider()->getProgress() == 1.0f &&
                   VeltoPlay::emotion(game()).getHider()->getProgress() == 1.0f;
        },
        20));
    EXPECT_EQ(active<VeltoSpeechOpen>(game()), nullptr) << "and the queue, empty, opens nothing";
}

TEST_F(VeltoTest, WhileAMessageShowsThePanelTakesTheCursorTheTooltipAndEveryMouseEvent)
{
    call({VeltoPlay::message("velto/shard_two")});
    std::optional<CrcString> cursor;
    // The events carry pointers to the caller's variables, so the answers are read from those
    // after the dispatch. The point 10, 10 is far from the one clickPanel uses, yet the panel
    // handles the event there too.
    EXPECT_EQ(open()->dispatch(HudEvents::UpdateCursor(10, 10, &cursor, false)).kind, Fini::Result::Kind::Handled);
    EXPECT_EQ(cursor, CrcString("idle"));
    // Starts with a tooltip set, so an empty value afterwards shows that the panel cleared it.
    std::optional<CrcString> tooltip = CrcString("ui/anything");
    std::string owner;
    EXPECT_EQ(open()->dispatch(HudEvents::UpdateCursorTooltip(10, 10, &tooltip, &owner)).kind,
              Fini::Result::Kind::Handled);
    EXPECT_FALSE(tooltip);
    EXPECT_EQ(owner, VeltoSpeechOpen::tooltipOwner);
    for (const int kind : {FsmEvents::MouseEvent::Move, FsmEvents::MouseEvent::RightPress})
        EXPECT_EQ(open()->dispatch(HudEvents::MouseEvent(kind, 10, 10, 0, false)).kind, Fini::Result::Kind::Handled);
    // A release a HUD widget took leaves the text as it was.
    EXPECT_EQ(open()->dispatch(HudEvents::MouseEvent(FsmEvents::MouseEvent::LeftRelease, 10, 10, 0, true)).kind,
              Fini::Result::Kind::Handled);
    // The text is still typing, so the release already taken did not count as a click.
    EXPECT_TRUE(text().isFading());
}

TEST_F(VeltoTest, TheFlickerSwingsBetweenItsBoundsBackToFullAndTheGlowsFollowInTheSameFrame)
{
    call({VeltoPlay::message("velto/shard_two")});
    const VeltoEmotion& face = VeltoPlay::emotion(game());
    const std::vector<Gui::Widget*>& glows = speech().getGlowWidgets();
    ASSERT_FALSE(glows.empty());
    // Answers the opacity of the first renderable component. A glow without one gives -1, which no
    // flicker value can equal, so it fails the comparison.
    const auto glowFactor = [&](const Gui::Widget& glow) {
        for (SceneNodeComponent* component : glow.getSceneNode().getComponents())
            if (RenderableComponent* renderable = component->asRenderable())
                return renderable->getOpacityFactor();
        return -1.0f;
    };
    int dips = 0;
    float lastTarget = face.getFlickerTarget();
    float previous = face.getFlicker();
    for (int i = 0; i < 100; ++i)
    {
        game().step(frame);
        const float value = face.getFlicker();
        EXPECT_GE(value, 0.65f);
        EXPECT_LE(value, 1.0f);
        // A dip begins in the frame where the target leaves 1. The light must be exactly full at
        // that moment, so the previous dip has come all the way back.
        if (lastTarget == 1.0f && face.getFlickerTarget() != 1.0f)
        {
            ++dips;
            EXPECT_EQ(value, 1.0f) << "each dip starts from full light";
            // At no more than one unit a second, a dip to 0.85 and back takes at least 0.3 s, and
            // one close to 0.65 takes nearly 0.7 s.
            EXPECT_GT(face.getFlickerTarget(), 0.65f);
            EXPECT_LE(face.getFlickerTarget(), 0.85f);
        }
        // The small extra allows for rounding in the float subtraction.
        EXPECT_LE(std::abs(value - previous), frame + 1e-5f) << "one unit a second";
        // Compared exactly and in the same step, so a glow that lagged the face by one frame would
        // fail whenever the light changes.
        for (const Gui::Widget* glow : glows)
            EXPECT_EQ(glowFactor(*glow), value);
        lastTarget = face.getFlickerTarget();
        previous = value;
    }
    // Makes sure the loop really saw the flicker; a light that stayed at 1 would pass the checks
    // on its bounds.
    EXPECT_GE(dips, 5);
}
}
