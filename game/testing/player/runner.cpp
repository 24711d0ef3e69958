/*
 * Carries out the steps of a step file on a game running in this process, feeding it mouse,
 * keyboard and text events and running its frames. run hands each step to perform, which calls the
 * method for its kind; these typically wait until the game shows what they need and then act.
 * Ordinary frames go through frame(), which lets loading finish first, so that a run depends on
 * its seed and not on the machine's speed. A Failure thrown on the way ends the run and becomes
 * its report. The game starts on first use, and pointers into it are looked up again after waits,
 * because frames pass in them.
 */
#include "game/testing/player/runner.h"

#include "game/testing/harness_steps.h"
#include "game/testing/loaders_held.h"
#include "game/testing/menu_screens.h"
#include "game/testing/player/before_input.h"
#include "game/testing/player/game_view.h"
#include "game/testing/player/hud_sections_view.h"
#include "game/testing/player/picture.h"
#include "game/testing/player/point_finder.h"

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/hud/inventory_base.h"
#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/fsm/splash.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/hud/inventory.h"
#include "game/src/spec/hud/velto_emotion.h"
#include "game/src/spec/hud/velto_speech.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/location/screen_effect/screen_effect_gray.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/checkbox.h"
#include "engine/internals/engine/gui/edit_box.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/slider.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "engine/internals/engine/gui/label_ex.h"
#include "engine/internals/engine/render_wnd.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/localization/string_base.h"
#include "engine/externals/rs/resource_system.h"
#include "game/src/snd/music_playlist.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/particle/random_lightning.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <thread>

namespace Player
{
namespace
{
using Clock = std::chrono::steady_clock;

// Game time that lets springs, fades and flights come to rest after a wait.
constexpr float settleSeconds = 0.1f;
constexpr std::size_t reportedLogLines = 20;

std::string pictureFileName(const std::string& name)
{
    return name + ".png";
}

// An object in the middle of a state change has no stable state and counts as not interactive, so
// the waits built on this go on until the change is over.
bool interactive(const Gamecore::Sections::ExploreObject& object)
{
    const Gamecore::Sections::ExploreObjectState* state = object.getCurrentStateIfStable();
    return state && state->isInteractive();
}

// A pixel of the slider's line, as near a value as the pointer can place it.
float pixelOf(const Gui::Slider& slider)
{
    return 1.0f / std::max(1.0f, (slider.getEnd() - slider.getStart()).length());
}

std::string narrow(const std::wstring& text)
{
    return PhysFsExt::wstringToUtf8(text.c_str());
}

// A pattern ending in "*" names every state that begins with the rest.
bool namesState(std::string_view pattern, std::string_view state)
{
    // "open*" matches both "open" and "open_left", and "*" alone matches every state. Without the
    // star the names must be equal.
    if (!pattern.empty() && pattern.back() == '*')
        return state.starts_with(pattern.substr(0, pattern.size() - 1));
    return state == pattern;
}
}

// Settles only where the user data lies; the game itself starts later, in game(), so that a first
// step can still add words to the command line. A data home made here is held in ownDataHome_ as
// long as the runner lives, so the games before and after a restart share it.
Runner::Runner(std::string fileName, const Options& options) : fileName_(std::move(fileName)), options_(options)
{
    if (options_.dataHome.empty())
        dataHome_ = ownDataHome_.emplace().path();
    else
        dataHome_ = options_.dataHome;
}

// The pick source set in startGame captures this runner, so it is taken back before the runner
// goes; a later pick would otherwise call into a destroyed object.
Runner::~Runner()
{
    MusicPlaylist::setPickSource({});
}

// Starts the game on the first call. Methods that use game_ directly rely on an earlier call of
// this one, which waitFor and frame both make.
GameHarness& Runner::game()
{
    if (!game_)
        startGame();
    return *game_;
}

// Does not start the game, unlike game(): a call before the first start would dereference a null
// pointer.
GameView Runner::view() const
{
    return GameView(*game_);
}

// Runs on first use and again after each restart. What belongs to one game is set anew here: the
// render stage hung into its window, the count of errors seen, the loading bounds and the seeds.
// The seeds come after the game is built, since its start seeds the shared generator itself.
void Runner::startGame()
{
    GameHarness::Options chosen;
    chosen.dataHome = dataHome_;
    chosen.profile = options_.profile;
    // Pictures compared are taken as a player sees them, after every frame
    // drawn into the textures they may show.
    chosen.rasterizeTexturesEveryFrame = options_.comparePictures;
    if (!options_.dataFolder.empty())
        chosen.dataFolder = options_.dataFolder;
    chosen.words = options_.commandLine;
    game_ = std::make_unique<GameHarness>(chosen);
    beforeInput_ = std::make_shared<BeforeInput>();
    game_->window().addRenderStage(beforeInput_);
    // Counts into this game's log, so it starts over with the game.
    errorsSeen_ = 0;
    // The main thread's share of loading is done whole in each frame, not
    // as far as the machine's speed lets it.
    Rs::ResourceSystem::instance().setBudget(std::nullopt);
    // Loaders run only between frames, while the main thread waits for them.
    Rs::ResourceSystem::instance().setHeldBytesBound(std::nullopt);
    // The root seeds it with the time of day as it starts.
    Random15::seed(options_.seed);
    // A track ends when the sound device has played it, after a number of
    // frames that depends on the machine: its pick must not move the
    // generator the particles and deals draw from.
    musicPicks_.seed(options_.seed);
    MusicPlaylist::setPickSource([this] { return int(musicPicks_()); });
}

// Plays the steps in order and stops at the first Failure, whose report is made while the game
// still stands as the step left it. A step also fails when it did its work but the game logged an
// error or shows a raw string id. Frames and seconds are filled in either way; an exception of
// another type is not caught here.
Outcome Runner::run(const std::vector<Step>& steps)
{
    const Clock::time_point start = Clock::now();
    Outcome outcome;
    outcome.passed = true;
    for (const Step& step : steps)
    {
        try
        {
            perform(step);
            checkWhatShows();
        }
        catch (const Failure& failure)
        {
            outcome.passed = false;
            outcome.report = report(step, failure.what());
            break;
        }
    }
    outcome.frames = frames_;
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return outcome;
}

// Sends a step to the method for its kind. Most kinds are one call; a use step is two, taking the
// item from the bar and then clicking the object with it at the cursor.
void Runner::perform(const Step& step)
{
    switch (step.kind)
    {
    case StepKind::NewGame:
        return clickMenu("button_start_game");
    case StepKind::Continue:
        return clickMenu("button_resume_game");
    case StepKind::ClickObject:
        return clickObject(step.object, step.at);
    case StepKind::ClickState:
        return clickState(step.object, step.name);
    case StepKind::ClickWidget:
        return clickWidget(step.layout, step.name, step.disabled);
    case StepKind::ClickExit:
        return clickExit();
    case StepKind::Use:
        takeFromBar(step.name);
        return clickObject(step.object, step.at);
    case StepKind::Key:
    {
        const SDL_Scancode key = SDL_GetScancodeFromName(step.name.c_str());
        // Press and release go into separate frames, so the game runs one frame with the key down.
        game().pushKey(true, key);
        frame();
        game().pushKey(false, key);
        frame();
        return;
    }
    case StepKind::Text:
        return typeText(step.name);
    case StepKind::CreateProfile:
        return createProfile(step.name);
    case StepKind::SelectProfile:
        return selectProfile(step.name);
    case StepKind::Check:
        return check(step.name, step.on);
    case StepKind::Slide:
        return slide(step.name, step.value);
    case StepKind::Wait:
        return wait(step);
    case StepKind::HobRound:
        return playRound(step.name);
    case StepKind::Screenshot:
        return takePicture(step.name, step.count);
    case StepKind::Restart:
        return restart();
    case StepKind::Hover:
        return hoverObject(step.object, step.at);
    case StepKind::Velto:
        return answerVelto();
    case StepKind::ClickNode:
        return clickNode(step);
    case StepKind::Drag:
        return dragNode(step);
    case StepKind::DragTo:
        return dragNodeTo(step);
    case StepKind::MoveOver:
        return moveOverNode(step);
    case StepKind::CommandLine:
        // The file's first step: the program has not started yet.
        options_.commandLine.insert(options_.commandLine.end(), step.words.begin(), step.words.end());
        return;
    }
}

// Keeps the gray splash at the share of its length that the last splash wait named, until
// takePicture lets it go. It runs before each frame and does nothing while no share is set or no
// splash plays.
void Runner::holdSplash()
{
    using FsmStates::LocationStates::ScreenEffectGray;
    ScreenEffectGray* gray = heldSplash_ ? Harness::active<ScreenEffectGray>(*game_) : nullptr;
    if (!gray || !gray->isSplashPlaying())
        return;
    // Only once the splash has come there by itself: what plays beside it has come as far.
    for (SceneObject2d* target : {&gray->getGrayscaleTarget(), &gray->getColoredTarget()})
        if (SceneNode::AnimationEntry* entry = target->findAnimationSetEntry(CrcString(ScreenEffectGray::splashSet)))
        {
            // The time is set one frame short, because the frame that follows moves it on. With a
            // share of 0.5, a length of 2 s and frames of 1/60 s it is put back to about 0.983,
            // and each frame then shows it at 1.0. A share smaller than one frame is held from 0.
            const float beforeHeld = *heldSplash_ * entry->instance->getLength() - options_.frameTime;
            if (entry->instance->getTime() >= beforeHeld)
                entry->instance->setTime(std::max(0.0f, beforeHeld));
        }
}

// ---- Velto's calls ----

namespace
{
// Over the middle of his text panel, which lets clicks through to him.
constexpr int veltoClickX = 460;
constexpr int veltoClickY = 735;
// A message takes two clicks: one completes its text, one leaves it.
constexpr int veltoClicksPerMessage = 3;
}

// True once the message stands complete: the panel is open and fully shown, and its text has
// stopped fading in. An empty text is not fading either, so it is ruled out separately; otherwise
// the panel would count as whole before its text is set.
bool Runner::veltoTextWhole() const
{
    using namespace FsmStates::HudStates;
    const VeltoSpeech* speech = Harness::active<VeltoSpeech>(*game_);
    if (!speech || !Harness::active<VeltoSpeechOpen>(*game_) || !speech->isFullyShown() || !speech->getTextLabel())
        return false;
    const SceneTextEx& text = speech->getTextLabel()->getTextExNode();
    return !text.isFading() && !text.getText().empty();
}

// Clicks through the waiting messages until the model holds none, then waits for both panels to
// close, so that the next step does not click into them. Each click first waits for the text to
// start typing, since the number of clicks is bounded.
void Runner::answerVelto()
{
    using namespace FsmStates::HudStates;
    const auto model = [this] { return static_cast<Gamecore::SpecModel*>(&Harness::gameState(*game_).getModel()); };
    waitFor("Velto's call", [&] {
        const VeltoSpeech* speech = Harness::active<VeltoSpeech>(*game_);
        return model()->hasVeltoMessages() && Harness::active<VeltoSpeechOpen>(*game_) && speech->isFullyShown();
    });
    // Three clicks a message leave one to spare over the two it takes. With 2 messages there are 6
    // clicks; if messages still remain on the seventh pass, the step fails.
    int clicksLeft = veltoClicksPerMessage * int(model()->getVeltoMessages().size());
    while (model()->hasVeltoMessages())
    {
        if (clicksLeft-- == 0)
            throw Failure("Velto's messages did not go on with the clicks");
        // The text types itself in only once the panel stands shown.
        waitFor("Velto's text to type in", [&] {
            const VeltoSpeech* speech = Harness::active<VeltoSpeech>(*game_);
            // Also ends the wait when the messages or the label have gone; the loop then decides
            // again from the model.
            if (!model()->hasVeltoMessages() || !speech || !speech->getTextLabel())
                return true;
            const SceneTextEx& text = speech->getTextLabel()->getTextExNode();
            return speech->isFullyShown() && !(text.isFading() && text.isCharacterwiseFadePaused());
        });
        // Asked again because frames passed in the wait: a click after the last message has gone
        // would fall on whatever lies behind the panel.
        if (model()->hasVeltoMessages())
            clickLogical(veltoClickX, veltoClickY);
    }
    waitFor("Velto's panels to close", [&] {
        const VeltoSpeech* speech = Harness::active<VeltoSpeech>(*game_);
        const VeltoEmotion* emotion = Harness::active<VeltoEmotion>(*game_);
        return Harness::active<VeltoSpeechClosed>(*game_) && Harness::active<VeltoEmotionClosed>(*game_) &&
               !speech->isHiding() && !emotion->isHiding();
    });
}

// Runs frames until the flicker is on its way up and at most one frame from its top, so that the
// captured frame right after shows it at full light. With frames of 1/60 s it stops from about
// 0.983 on. This makes the light in a picture independent of when the text was complete.
void Runner::holdVeltoAtFullLight()
{
    const auto* emotion = heldVelto_ ? Harness::active<FsmStates::HudStates::VeltoEmotion>(*game_) : nullptr;
    // Serves one picture only; a later picture needs a new wait for Velto.
    heldVelto_ = false;
    if (!emotion)
        return;
    // The flicker moves at one unit a second and stops at its top.
    while (!(emotion->getFlickerTarget() == 1.0f && 1.0f - emotion->getFlicker() <= options_.frameTime))
        frame();
}

// Runs one frame of the game and counts it. The order matters: the splash is set back before the
// step moves it on, and loading is done before the loaders are held, since nothing would load
// while they are.
void Runner::frame()
{
    holdSplash();
    GameHarness& harness = game();
    finishLoading();
    bool stepped = false;
    {
        // Held only for the step itself: the block ends before the check below, so the loaders can
        // work again whether the frame passed or the program ended.
        const LoadersHeld held;
        stepped = harness.step(options_.frameTime);
    }
    // The step returns false when the program has ended. No ordinary step expects that; restart,
    // which does, steps the game itself.
    if (!stepped)
        throw Failure("the program ended");
    ++frames_;
}

// Does not hold the splash or Velto's light itself; takePicture does both just before it calls
// this.
GameHarness::Frame Runner::captureFrame()
{
    // As every other frame: what loads is done first, and the loaders are
    // held while it runs.
    GameHarness& harness = game();
    finishLoading();
    const LoadersHeld held;
    GameHarness::Frame shot = harness.captureFrame(options_.frameTime);
    ++frames_;
    return shot;
}

// Asks whether the resource system is idle altogether, where finishLoading asks only for loader
// work. It is meant to be waited on with frames running, as takePicture does.
bool Runner::nothingLoading() const
{
    const Gamecore::Model* model = view().model();
    return Rs::ResourceSystem::instance().isIdle() && !(model && model->isLoadingLocations());
}

// Blocks the main thread without running a frame, so the game's time stands still however long the
// loading takes. The ceiling is real time and ends the step with a Failure when a load hangs.
void Runner::finishLoading()
{
    // Particles draw from the shared generator every few frames: were the
    // frames a load takes to depend on the machine, so would the draws a
    // deal made after the next click starts from. The locations' loading
    // thread is waited for alike; resource loaders are held while a frame
    // runs (see frame), so they work only here. The animation sets' walk
    // is waited for once: whether it or the main thread reads a set first
    // decides in which frame the set's pictures show.
    Rs::ResourceSystem& resources = Rs::ResourceSystem::instance();
    const Gamecore::Model* model = game_ ? view().model() : nullptr;
    const Clock::time_point start = Clock::now();
    while (resources.hasLoaderWork() || (model && model->isLoadingLocations()) ||
           !AnimationSetMan::instance()->isPreloadFinished())
    {
        if (Clock::now() - start > options_.ceiling)
            throw Failure("waited " + std::to_string(options_.ceiling.count()) + " s for the resources to load");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The wait that the steps use: it starts the game if need be, runs frames until the condition
// holds and then some more for the picture to come to rest. The condition may have stopped holding
// during those last frames, so callers look up again whatever they found in it.
void Runner::waitFor(const std::string& what, const std::function<bool()>& condition)
{
    game();
    waitUntil(what, condition);
    settle();
}

// Waits without settling, for callers that must not let more frames pass than needed. The game
// must have been started. The condition is tested before the first frame, so one that already
// holds costs none, and it may throw a Failure to give up early. The ceiling counts real seconds,
// not game time.
void Runner::waitUntil(const std::string& what, const std::function<bool()>& condition)
{
    const Clock::time_point start = Clock::now();
    while (!condition())
    {
        if (Clock::now() - start > options_.ceiling)
            throw Failure("waited " + std::to_string(options_.ceiling.count()) + " s for " + what);
        // The splashes are skipped as a player in a hurry does.
        if (Harness::active<FsmStates::Splash>(*game_))
        {
            // Press and release are queued together, so each frame that finds a splash active gets
            // a whole key stroke.
            game_->pushKey(true, SDL_SCANCODE_SPACE);
            game_->pushKey(false, SDL_SCANCODE_SPACE);
        }
        frame();
    }
}

void Runner::settle()
{
    // At 1/60 s a frame this makes 6 frames; at 0.1 s a frame it would be 1 and is raised to 2.
    const int frames = std::max(2, int(std::lround(settleSeconds / options_.frameTime)));
    for (int n = 0; n < frames; ++n)
        frame();
}

// Must come right before the press: each frame run between the seeding and the click may draw from
// the generators and change what the click leads to.
void Runner::reseedBeforePress()
{
    // Draws of the generator on the loading thread would make what the click
    // leads to, such as a round's targets, depend on the machine's speed;
    // each click starts from the same generator with nothing loading.
    if (view().model())
        waitFor("the locations to load", [&] { return !view().model()->isLoadingLocations(); });
    // Seeded after the wait, not before it, since the wait's own frames can draw numbers too.
    Random15::seed(options_.seed);
    // The symmetric draws keep a generator of their own, seeded from the
    // first draw in the process: it would carry over from the games before.
    setRandSymmetricState(options_.seed);
}

// Moves the pointer to the target, lets it rest there for two frames, then presses and releases in
// a frame each. The aim is a function and not a point because the target may be moving: it is
// asked again right before each button event. It may give none then, and the last known point is
// used, but none at the start fails the step.
void Runner::click(const Aim& aim, std::uint8_t button)
{
    reseedBeforePress();
    std::optional<Harness::LayoutPoint> point = aim();
    if (!point)
        throw Failure("no point picks what was to be clicked any more");
    // Converts the current value of point, which it reads by reference, so it gives a new result
    // once the aim has moved the point.
    const auto inWindow = [&] {
        const auto [x, y] = game().window().transformToWindowSpace(uint32_t(point->x), uint32_t(point->y));
        return Harness::LayoutPoint{int(x), int(y)};
    };
    const Harness::LayoutPoint hover = inWindow();
    game().pushMouseMove(hover.x, hover.y);
    frame();
    frame();
    for (const bool down : {true, false})
    {
        // Hands the press or release to the render stage, to be pushed during the next frame with
        // the target's place as it is then. The callback refers to variables of this loop, so the
        // frame below has to run it before they go out of scope.
        beforeInput_->once([&] {
            const Harness::LayoutPoint before = inWindow();
            if (std::optional<Harness::LayoutPoint> aimed = aim())
                point = aimed;
            const Harness::LayoutPoint at = inWindow();
            // When the target has moved, say from 100,50 to 103,50 in the window, a pointer move
            // goes first, so that the button event does not come from a place the pointer never
            // reached. On the release that move carries the held button, as in a drag.
            if (at.x != before.x || at.y != before.y)
                game_->pushMouseMove(at.x, at.y, down ? 0 : SDL_BUTTON(button));
            game_->pushButton(down, button, at.x, at.y);
        });
        frame();
    }
}

// A click on a fixed place: the aim gives the same point each time, so it does not follow anything
// that moves.
void Runner::clickLogical(int x, int y)
{
    click([x, y] { return Harness::LayoutPoint{x, y}; });
}

// The returned function keeps references to the section and the object, so both must outlive the
// click it is made for. Each call searches for a point again, which lets the click follow an
// object whose hit area changes.
Runner::Aim Runner::aimAt(const Gamecore::Sections::Explore& section, const Gamecore::Sections::ExploreObject& object)
{
    return [&section, &object]() -> std::optional<Harness::LayoutPoint> {
        const std::optional<SectionPoint> point = findPoint(section, object);
        if (!point)
            return std::nullopt;
        // Section points start at the section's own corner: 30,40 in a section whose rectangle
        // starts at 200,100 is 230,140 in the layout.
        const Gamecore::Section::Rect& rect = section.getRect();
        return Harness::LayoutPoint{rect.left + point->x, rect.top + point->y};
    };
}

// Waits for the widget to show, enabled or, for a disabled click, as a button that is shown but
// not enabled, and clicks its middle. The middle is worked out once, in the layout's coordinates,
// and then corrected for journal markers and for a mini-game's section.
void Runner::clickWidget(Layout layout, const std::string& id, bool disabled)
{
    const auto shown = [&]() -> const Gui::Widget* {
        if (!disabled)
            return view().visibleWidget(layout, id);
        const auto* button = dynamic_cast<const Gui::Button*>(view().findWidget(layout, id));
        return button && Harness::isShown(*button) && !button->isEnabled() ? button : nullptr;
    };
    waitFor("the widget '" + id + (disabled ? "' to show disabled" : "' to show enabled"), [&] {
        // A layout that is not there yet is waited for, but one that is there without the widget
        // fails at once instead of running into the ceiling. The journal is left out of this and
        // its widgets are waited for.
        if (view().layout(layout) && !view().findWidget(layout, id) && layout != Layout::Journal)
            throw Failure("the layout has no widget '" + id + "'");
        return shown() != nullptr;
    });
    // Looked up again, since the settling frames may have hidden or replaced it.
    const Gui::Widget* widget = shown();
    if (!widget)
        throw Failure("the widget '" + id + "' went away");
    Harness::LayoutPoint middle = Harness::middleOf(*widget);
    // The map's markers hang on their pivots: drawn that far up and left of their place.
    if (const auto* drawn = dynamic_cast<const Gui::RenderableWidget*>(widget); drawn && layout == Layout::Journal)
        middle = {middle.x - drawn->getPivotX(), middle.y - drawn->getPivotY()};
    // A mini-game's own layout lies in its section, which an inset moves.
    const MinigameView minigame(game());
    if (const Gamecore::Section* section = minigame.state() ? minigame.state()->getSection() : nullptr;
        section && layout == Layout::Minigame)
    {
        // A widget with its middle at 50,60 in a section whose rectangle starts at 200,100 is
        // clicked at 250,160.
        const Gamecore::Section::Rect& rect = section->getRect();
        middle = {middle.x + rect.left, middle.y + rect.top};
    }
    clickLogical(middle.x, middle.y);
}

// Checks for a missing or hidden button before handing on to clickWidget, which would wait for a
// hidden one until the ceiling and could not say why it does not show.
void Runner::clickMenu(const char* button)
{
    waitFor("the main menu", [&] { return view().mainMenuAtRest(); });
    const Gui::Widget* widget = Harness::menuWidget(*game_, button);
    if (!widget)
        throw Failure(std::string("the main menu has no '") + button + "'");
    if (!Harness::isShown(*widget))
        throw Failure(std::string("the main menu hides '") + button + "'" +
                      (std::string_view(button) == "button_start_game"
                           ? ": the profile holds a saved game, and only /dev shows a new game then"
                           : ": the profile holds no saved game"));
    clickWidget(Layout::Menu, button);
}

// Waits for a control of the given type to show enabled in the menu. A widget of that id but
// another type fails at once, since waiting would not change it. The reference belongs to the
// menu: callers take what they need from it before running more frames and ask again afterwards.
template <class W>
const W& Runner::menuControl(const std::string& id, const char* kind)
{
    const W* control = nullptr;
    waitFor("the " + std::string(kind) + " '" + id + "' to show enabled in a menu screen", [&] {
        const Gui::GuiManager* gui = view().layout(Layout::Menu);
        const Gui::Widget* widget = gui ? gui->getRootWidget().findWidget(CrcString(id.c_str()), false) : nullptr;
        if (widget && !dynamic_cast<const W*>(widget))
            throw Failure("the menu's widget '" + id + "' is not a " + kind);
        control = dynamic_cast<const W*>(view().visibleWidget(Layout::Menu, id));
        return control != nullptr;
    });
    // The wait let frames pass.
    control = dynamic_cast<const W*>(view().visibleWidget(Layout::Menu, id));
    if (!control)
        throw Failure("the " + std::string(kind) + " '" + id + "' went away");
    return *control;
}

// Queues the text in as many events as it needs and then runs one frame for all of them. It goes
// to whatever has the keyboard focus; nothing is clicked first.
void Runner::typeText(const std::string& text)
{
    // A text event holds a few bytes: longer text goes in pieces that end
    // between characters.
    constexpr std::size_t most = sizeof(SDL_TextInputEvent::text) - 1;
    for (std::size_t at = 0; at < text.size();)
    {
        std::size_t end = std::min(text.size(), at + most);
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a piece could hold 31 bytes
        // and a two-byte character began at byte 30, the cut at 31 would split it, so the end
        // moves back to 30 and the character opens the next piece.
        while (end < text.size() && end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        game().pushText(text.substr(at, end - at).c_str());
        at = end;
    }
    frame();
}

// Requires an empty name field, as the typed text would otherwise join what stands there. The
// field is read again after typing, so that a character the field refused or changed fails here
// and not later under a different profile name.
void Runner::createProfile(const std::string& name)
{
    const auto& field = menuControl<Gui::EditBox>("edit_profile_name", "name field");
    if (!field.getText().empty())
        throw Failure("the name field already holds '" + narrow(field.getText()) + "'");
    typeText(name);
    const std::wstring typed = PhysFsExt::utf8ToWString(name.c_str());
    if (const auto& shown = menuControl<Gui::EditBox>("edit_profile_name", "name field"); shown.getText() != typed)
        throw Failure("the name field shows '" + narrow(shown.getText()) + "' after '" + name + "' was typed");
    clickWidget(Layout::Menu, "button_create_profile");
}

// Looks through the numbered slots for one whose visible label, plain or "hl", shows the name, and
// clicks that slot's button.
void Runner::selectProfile(const std::string& name)
{
    waitFor("the profile screen", [&] { return view().menuScreen() == MenuScreen::SelectProfile; });
    const std::wstring wanted = PhysFsExt::utf8ToWString(name.c_str());
    const auto labelShows = [&](const std::string& id) {
        const auto* label = dynamic_cast<const Gui::Label*>(view().visibleWidget(Layout::Menu, id));
        return label && label->getTextNode().getText() == wanted;
    };
    // Slots are tried as 01, 02 and so on, and the first number without a button widget ends the
    // search, so the count of slots need not be known. Hidden slots are passed over but do not end
    // it.
    for (int slot = 1;; ++slot)
    {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%02d", slot);
        const std::string button = std::string("button_profile_") + suffix;
        const Gui::GuiManager* gui = view().layout(Layout::Menu);
        if (!gui || !gui->getRootWidget().findWidget(CrcString(button.c_str()), false))
            throw Failure("no slot of the profile screen shows '" + name + "'");
        if (view().visibleWidget(Layout::Menu, button) && (labelShows(std::string("label_profile_") + suffix) ||
                                                           labelShows(std::string("label_profile_hl_") + suffix)))
            return clickWidget(Layout::Menu, button);
    }
}

// Sets the box to the wanted state: one that already shows it is not clicked, because a click
// would turn it over.
void Runner::check(const std::string& id, bool on)
{
    const auto& box = menuControl<Gui::CheckBox>(id, "check box");
    if (box.isChecked() == on)
        return;
    const Harness::LayoutPoint middle = Harness::middleOf(box);
    clickLogical(middle.x, middle.y);
    waitFor("the check box '" + id + "' to show " + (on ? "on" : "off"), [&] {
        const auto* shown = dynamic_cast<const Gui::CheckBox*>(view().visibleWidget(Layout::Menu, id));
        if (!shown)
            throw Failure("the check box '" + id + "' went away");
        // A dialog matters only while the box still shows the wrong state; it is then reported as
        // a refusal at once, instead of waiting for the ceiling.
        if (shown->isChecked() != on)
            if (const std::optional<std::string> refusal = view().dialog())
                throw Failure("the check box '" + id + "' was refused with the dialog " + *refusal);
        return shown->isChecked() == on;
    });
}

// Drags the slider's thumb to a value and checks that it got there. All places are worked out
// before the first frame runs, and the slider is looked up again for the check.
void Runner::slide(const std::string& id, float value)
{
    const auto& slider = menuControl<Gui::Slider>(id, "slider");
    // The thumb follows the pointer along its line: it is grabbed in its
    // middle and the pointer moved by the line's share of the change.
    const Harness::LayoutPoint grab = Harness::middleOf(slider);
    const Vector2 line = slider.getEnd() - slider.getStart();
    const float change = value - slider.getValue();
    // On a line from 100,300 to 300,300 a change from 0.25 to 0.75 is half the line, so the
    // pointer moves 100 to the right.
    const Harness::LayoutPoint drop{grab.x + int(std::lround(line.x * change)),
                                    grab.y + int(std::lround(line.y * change))};
    const Harness::LayoutPoint from = toWindow(grab);
    const Harness::LayoutPoint to = toWindow(drop);
    game().pushMouseMove(from.x, from.y);
    frame();
    game().pushButton(true, SDL_BUTTON_LEFT, from.x, from.y);
    frame();
    // The move carries the held left button, which marks it as a drag. Two frames follow before
    // the release, for the thumb to catch up.
    game().pushMouseMove(to.x, to.y, SDL_BUTTON_LMASK);
    frame();
    frame();
    game().pushButton(false, SDL_BUTTON_LEFT, to.x, to.y);
    frame();
    const auto* moved = dynamic_cast<const Gui::Slider*>(view().visibleWidget(Layout::Menu, id));
    if (!moved)
        throw Failure("the slider '" + id + "' went away");
    // The pointer lands on whole pixels, so a value can be off by up to one pixel of the line:
    // 0.005 for a line of 200.
    if (std::abs(moved->getValue() - value) > pixelOf(*moved))
        throw Failure("the slider '" + id + "' stopped at " + std::to_string(moved->getValue()) + ", not " +
                      std::to_string(value));
}

// Layout coordinates are what the widgets and sections use, while mouse events need window pixels.
// The coordinates are passed on as unsigned numbers, so they must not be negative.
Harness::LayoutPoint Runner::toWindow(Harness::LayoutPoint logical)
{
    const auto [x, y] = game().window().transformToWindowSpace(uint32_t(logical.x), uint32_t(logical.y));
    return {int(x), int(y)};
}

// Waits until the section is settled and the object is stable, interactive and can be picked, then
// clicks it. Without a point, one is searched and searched again during the click; a point given
// by the step is used as it stands, but only if the section picks this object there.
void Runner::clickObject(const ObjectPath& path, const std::optional<SectionPoint>& at)
{
    waitFor(path.location + "/" + path.section + " to show " + path.object + " ready for a click", [&] {
        const GameView game = view();
        if (game.location() != path.location || !game.isSettledIn(path.section))
            return false;
        const Gamecore::Sections::Explore* section = game.exploreSection(path.section);
        if (!section)
            return false;
        const Gamecore::Sections::ExploreObject* object = game.object(path);
        // Reached only once the section is settled, so a missing object is a wrong name in the
        // step and not one still to come.
        if (!object)
            throw Failure("the section has no object '" + path.object + "'");
        if (object->isChangingState() || !interactive(*object))
            return false;
        return at || findPoint(*section, *object);
    });
    const Gamecore::Sections::Explore* section = view().exploreSection(path.section);
    const Gamecore::Sections::ExploreObject* object = view().object(path);
    if (!section || !object)
        throw Failure("the section or " + path.object + " went away");
    if (!at)
        return click(aimAt(*section, *object));
    // Asked after the wait and before the click, so that an object lying on top gives a message
    // naming it, not a click with some other effect.
    if (const Gamecore::Sections::ExploreObject* picked =
            section->pickObject(static_cast<unsigned>(at->x), static_cast<unsigned>(at->y));
        picked != object)
        throw Failure("the point " + std::to_string(at->x) + "," + std::to_string(at->y) + " of " + path.section +
                      " picks " + (picked ? picked->getName() : std::string("nothing")) + ", not " + path.object);
    const Gamecore::Section::Rect& rect = section->getRect();
    clickLogical(rect.left + at->x, rect.top + at->y);
}

// Clicks the first object of the section, in the order forEachObject gives, whose state matches
// the pattern and which can be clicked. It serves steps that know what an object looks like but
// not which one it is.
void Runner::clickState(const ObjectPath& path, const std::string& state)
{
    const Gamecore::Sections::Explore* section = nullptr;
    const Gamecore::Sections::ExploreObject* target = nullptr;
    const auto find = [&] {
        // Cleared on each call, so that an object found in an earlier frame does not pass for one
        // found now.
        target = nullptr;
        const GameView game = view();
        if (game.location() != path.location || !game.isSettledIn(path.section))
            return;
        section = game.exploreSection(path.section);
        if (!section)
            return;
        section->forEachObject([&](const Gamecore::Sections::ExploreObject& object) {
            const Gamecore::Sections::ExploreObjectState* shown = object.getCurrentStateIfStable();
            // The search for a point comes last, since it asks the section's pick over a whole
            // grid and is needed only for objects that pass the other tests.
            if (!target && shown && shown->isInteractive() && namesState(state, shown->getName()) &&
                findPoint(*section, object))
                target = &object;
        });
    };
    waitFor(path.location + "/" + path.section + " to show an object in the state '" + state + "' ready for a click",
            [&] {
                find();
                return target != nullptr;
            });
    // The wait let frames pass: the state may have changed since.
    find();
    if (!target)
        throw Failure("no object of " + path.section + " shows the state '" + state + "' any more");
    click(aimAt(*section, *target));
}

// Leaves the section that shows, whatever its name, in the way its size calls for: through the
// HUD's exit zone when it covers the screen, otherwise by a click beside it.
void Runner::clickExit()
{
    waitFor("a close-up to leave", [&] {
        const std::string section = view().section();
        return !section.empty() && view().isSettledIn(section);
    });
    const FsmStates::Location* location = Harness::active<FsmStates::Location>(game());
    const Gamecore::Section* section = location ? location->getCurrentSection() : nullptr;
    if (!section)
        throw Failure("no section shows");
    const Gamecore::Section::Rect& rect = section->getRect();
    const RenderWnd& window = game().window();
    const int width = int(window.getLogicalWidth());
    const int height = int(window.getLogicalHeight());
    if (rect.left <= 0 && rect.top <= 0 && rect.right >= width && rect.bottom >= height)
    {
        // A full-screen section is left through the HUD's exit zone.
        const FsmConfigValues::Rect& zone = game().root().getConfig().hud_.fullscreenExitRect;
        clickLogical((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
        return;
    }
    // An inset closes on a click beside it: the middle of the widest margin.
    const int margins[] = {rect.left, rect.top, width - rect.right, height - rect.bottom};
    // In a window of 1024 by 768 an inset from 300,100 to 900,700 has margins of 300, 100, 124 and
    // 68, so the click goes left of it, to 150,384. Among equal margins the first in the order
    // left, top, right, bottom is taken.
    switch (std::max_element(std::begin(margins), std::end(margins)) - std::begin(margins))
    {
    case 0:
        return clickLogical(rect.left / 2, height / 2);
    case 1:
        return clickLogical(width / 2, rect.top / 2);
    case 2:
        return clickLogical((rect.right + width) / 2, height / 2);
    default:
        return clickLogical(width / 2, (rect.bottom + height) / 2);
    }
}

// Brings the item to the cursor: waits for it in the inventory, scrolls the bar until its slot
// shows, clicks it and waits until the cursor holds it. The slot number is relative to the first
// visible slot, so with slot 5 shown first, an item in slot 7 is at 2 and one in slot 3 at -2.
void Runner::takeFromBar(const std::string& item)
{
    const auto bar = [&] { return Harness::active<FsmStates::HudStates::Inventory>(*game_); };
    const auto index = [&]() -> std::optional<int> {
        const Gamecore::Inventory& inventory = view().model()->getInventory();
        for (std::size_t slot = 0; slot < inventory.getSlotCount(); ++slot)
            if (inventory.getActiveItemName(slot) == item)
                return int(slot) - inventory.getFirstVisibleSlot();
        return std::nullopt;
    };
    waitFor("the item '" + item + "' in the bar", [&] {
        // The order of the tests matters: index() reads the model without checking it, and the bar
        // is null until its state is active.
        return view().model() && bar() && view().inventoryAtRest() && index() && bar()->getScroll().isResting(1e-4f);
    });
    // Scrolls until the item's slot shows; each click moves the row by one.
    for (int scrolls = 0;; ++scrolls)
    {
        // Worked out on each pass, as each scroll changes the first visible slot and so the item's
        // place relative to it.
        const int slot = *index();
        const auto& slots = bar()->getSlots();
        if (const auto shown = slots.find(slot); shown != slots.end() && shown->second.getItem().isVisible())
        {
            const Harness::LayoutPoint middle = Harness::middleOf(shown->second.getItem());
            clickLogical(middle.x, middle.y);
            break;
        }
        // One click moves the row by one slot, so more clicks than there are slots mean that the
        // bar does not follow.
        if (scrolls > int(view().model()->getInventory().getSlotCount()))
            throw Failure("the bar does not scroll to '" + item + "'");
        clickWidget(Layout::Hud, slot < 0 ? FsmStates::HudStates::InventoryBase::scrollLeftButtonName
                                          : FsmStates::HudStates::InventoryBase::scrollRightButtonName);
        waitFor("the bar to stop scrolling", [&] { return bar()->getScroll().isResting(1e-4f); });
    }
    waitFor("the item '" + item + "' at the cursor", [&] { return view().heldItem() == item; });
}

// Clicks the targets of the round's current stage one after another until that stage is over. Each
// pass picks a target that shows and is not covered, clicks it and waits until it has left the
// "active" state. A stage that follows is left to another step.
void Runner::playRound(const std::string& sectionName)
{
    const auto round = [&]() -> const Gamecore::Sections::ExploreHobLink* {
        const Gamecore::Sections::Explore* section = view().exploreSection(sectionName);
        const Gamecore::Sections::ExploreHobLink* link = section ? section->getHobLink() : nullptr;
        // Gives the link only while a round runs and has a stage, so a result other than null also
        // means that the stage can be read.
        return link && section->isHobRoundActive() && link->getCurrentStage() ? link : nullptr;
    };
    waitFor("the round of '" + sectionName + "'",
            [&] { return view().isSettledIn(sectionName) && round() != nullptr; });
    const Gamecore::Sections::Explore& section = *view().exploreSection(sectionName);
    // The step plays the stage it found; a later one may need the script to
    // move a cover first.
    const std::uint32_t stage = round()->getCurrentStage()->stageIndex;
    // False both when the round has ended and when it has moved on to another stage.
    const auto stageGoesOn = [&] { return round() && round()->getCurrentStage()->stageIndex == stage; };
    for (;;)
    {
        // The next target that shows and takes a click.
        const Gamecore::Sections::ExploreObject* target = nullptr;
        bool covered = false;
        waitFor("a target of the round to click", [&] {
            target = nullptr;
            covered = false;
            // The wait ends in one of three ways: the stage is over and there is no target, a
            // target was found, or the targets left are all covered. The code after it tells them
            // apart.
            if (!stageGoesOn())
                return true;
            if (!view().isSettledIn(sectionName))
                return false;
            bool changing = false;
            bool active = false;
            section.forEachObject([&](const Gamecore::Sections::ExploreObject& object) {
                // Gathered from every object, even once a target is found, so it must stand before
                // the early return.
                changing = changing || object.isChangingState();
                const Gamecore::Sections::ExploreObjectState* state = object.getCurrentStateIfStable();
                if (target || !state || state->getName() != "active" || !round()->findTargetOfObject(object))
                    return;
                active = true;
                if (findPoint(section, object))
                    target = &object;
            });
            // Covered counts only while no object is changing state, since a change under way may
            // be about to uncover a target. With everything still, waiting would not help, and the
            // step fails at once.
            covered = !target && active && !changing;
            return target || covered;
        });
        if (covered)
            throw Failure("waited for a target of the round to click, but every target left of stage " +
                          std::to_string(stage) + " lies under something else");
        if (!target)
            return;
        click(aimAt(section, *target));
        // Without this wait the next pass could choose the same target again before the game has
        // taken it out of the "active" state. The end of the stage ends the wait too.
        waitFor("the target '" + target->getName() + "' to be found", [&] {
            const Gamecore::Sections::ExploreObjectState* state = target->getCurrentStateIfStable();
            return !stageGoesOn() || !state || state->getName() != "active";
        });
    }
}

// Captures a frame and either writes it as the new reference or compares it with the stored one.
// On a mismatch the frame and the difference picture go to the output folder. With comparing
// switched off it captures nothing and only lets a held splash run on.
void Runner::takePicture(const std::string& name, int frames)
{
    if (!options_.comparePictures)
    {
        heldSplash_.reset();
        return;
    }
    // The captured frame is the last of those asked for: a count of 5 runs 4 frames here and
    // captures the next, unless loading or Velto's light needs more in between.
    for (int n = 1; n < frames; ++n)
        frame();
    // What the picture shows has loaded, whatever the frames took.
    waitUntil("what the picture shows to load", [this] { return nothingLoading(); });
    // The light comes before the splash, as it may run frames of its own; the splash is then set
    // back once more for the captured frame, which does not go through frame().
    holdVeltoAtFullLight();
    holdSplash();
    const GameHarness::Frame shot = captureFrame();
    heldSplash_.reset();
    const Picture picture{shot.width, shot.height, shot.pixels};
    const std::filesystem::path reference = options_.references / pictureFileName(name);
    if (options_.bless)
    {
        std::filesystem::create_directories(options_.references);
        if (!savePng(picture, reference))
            throw Failure("cannot write " + reference.string());
        return;
    }
    const std::optional<Picture> expected = loadPng(reference);
    std::filesystem::create_directories(options_.output);
    if (!expected)
    {
        // The frame is kept so that it can be looked at and become the reference.
        savePng(picture, options_.output / pictureFileName(name));
        throw Failure("no reference picture " + reference.string() + "; the frame is in " +
                      (options_.output / pictureFileName(name)).string());
    }
    const Comparison comparison = compare(*expected, picture);
    if (comparison.matches)
        return;
    savePng(picture, options_.output / pictureFileName(name));
    savePng(comparison.difference, options_.output / pictureFileName(name + "_difference"));
    std::ostringstream text;
    text << "the picture '" << name << "' differs from " << reference.string() << ": " << comparison.pixelsBeyond
         << " pixels beyond the tolerance, largest difference " << comparison.largestDifference
         << "; frame and difference are in " << options_.output.string();
    throw Failure(text.str());
}

// Closes the game as a player would and starts another on the same data home, so that the new one
// finds what the first has saved. A program that has already been asked to quit is not closed a
// second time.
void Runner::restart()
{
    if (!game().quitRequested())
    {
        // As the window's close button does.
        game_->pushQuit();
        const Clock::time_point start = Clock::now();
        // Steps the game directly, because frame() treats the end of the program as a failure, and
        // here it is what the loop waits for.
        while (game_->step(options_.frameTime))
        {
            ++frames_;
            if (Clock::now() - start > options_.ceiling)
                throw Failure("the program did not end after its window was closed");
        }
    }
    // The old game must be gone before the new one is built: assigning in startGame alone would
    // construct the second while the first still lives.
    game_.reset();
    startGame();
}

// Turns the step into a condition and a text for the failure message, then waits. The splash's
// share is set first, so that the splash is held from the frame in which it gets there, through
// the settling frames and on to the picture. The light of Velto is held only if the latest wait
// before the picture was for him.
void Runner::wait(const Step& step)
{
    if (step.wait == WaitKind::Splash)
        heldSplash_ = step.value;
    heldVelto_ = step.wait == WaitKind::Velto;
    std::string what;
    const std::function<bool()> holds = condition(step, what);
    waitFor(what, holds);
}

// Builds the test for a wait and writes into what the words for it. The returned functions copy
// the step's values and look at the game anew on each call, keeping no pointer into it. Building
// one does not need a running game, as waitFor starts it before the first test.
std::function<bool()> Runner::condition(const Step& step, std::string& what) const
{
    switch (step.wait)
    {
    case WaitKind::Location:
        what = "the location '" + step.name + "'";
        return [this, name = step.name] { return view().location() == name; };
    case WaitKind::Section:
        what = "the section '" + step.name + "' to show";
        return [this, name = step.name] { return view().isSettledIn(name); };
    case WaitKind::State:
        what = step.object.dotted() + " in the state '" + step.name + "'";
        return [this, path = step.object, name = step.name] { return view().objectState(path) == name; };
    case WaitKind::Held:
        what = "the item '" + step.name + "' at the cursor";
        return [this, name = step.name] { return view().heldItem() == name; };
    case WaitKind::Item:
        what = std::to_string(step.count) + " of the item '" + step.name + "' in the inventory, at rest";
        // Having more than the count is enough, but the inventory must also be at rest, so that an
        // item still on its way does not end the wait.
        return [this, name = step.name, count = step.count] {
            return view().itemCount(name) >= count && view().inventoryAtRest();
        };
    case WaitKind::CutsceneOpen:
        what = "a cutscene to open";
        return [this] { return view().cutsceneOpen(); };
    case WaitKind::CutsceneClosed:
        what = "the cutscene to close";
        return [this] { return !view().cutsceneOpen(); };
    case WaitKind::Dialog:
        what = step.name.empty() ? std::string("a dialog") : "the dialog '" + step.name + "'";
        // A step without a name accepts whichever dialog is open.
        return [this, name = step.name] {
            const std::optional<std::string> open = view().dialog();
            return open && (name.empty() || *open == name);
        };
    case WaitKind::Journal:
        what = "the journal's " + step.name + " mode";
        return [this, mode = step.name] { return view().journalMode() == mode; };
    case WaitKind::JournalPage:
        what = "the journal's story page " + std::to_string(step.count);
        return [this, page = step.count] { return view().journalPage() == page; };
    case WaitKind::Widget:
        what = "the widget '" + step.name + "' to show enabled";
        return [this, layout = step.layout, name = step.name] { return view().visibleWidget(layout, name) != nullptr; };
    case WaitKind::Credits:
        what = "the credits";
        return [this] { return view().creditsShown(); };
    case WaitKind::Log:
        what = "a log line with '" + step.name + "'";
        return [this, text = step.name] { return game_->log().contains(text); };
    case WaitKind::Menu:
        what = "the menu screen '" + std::string(menuScreenName(step.screen)) + "'";
        // The main menu must also have come to rest; the other screens only need to be current.
        return [this, screen = step.screen] {
            return view().menuScreen() == screen && (screen != MenuScreen::Main || view().mainMenuAtRest());
        };
    case WaitKind::Profile:
        what = "the profile '" + step.name + "' to be current";
        return [this, name = step.name] { return view().profile() == name; };
    case WaitKind::Check:
        what = "the check box '" + step.name + "' to show " + (step.on ? "on" : "off");
        return [this, id = step.name, on = step.on] {
            const auto* box = dynamic_cast<const Gui::CheckBox*>(view().visibleWidget(Layout::Menu, id));
            return box && box->isChecked() == on;
        };
    case WaitKind::Tooltip:
        what = "the tooltip '" + step.name + "'";
        return [this, text = PhysFsExt::utf8ToWString(step.name.c_str())] { return view().cursorTooltip() == text; };
    case WaitKind::Slide:
        what = "the slider '" + step.name + "' at " + std::to_string(step.value);
        // The same tolerance of one pixel of the line that slide accepts.
        return [this, id = step.name, value = step.value] {
            const auto* slider = dynamic_cast<const Gui::Slider*>(view().visibleWidget(Layout::Menu, id));
            return slider && std::abs(slider->getValue() - value) <= pixelOf(*slider);
        };
    case WaitKind::Banner:
        // Off waits until no goal is queued any more, on until one shows.
        if (!step.on)
        {
            what = "the new-goal banner to have shown every goal";
            return [this] { return !view().newGoalBannerQueued(); };
        }
        what = "the new-goal banner to show a goal";
        return [this] { return view().newGoalBannerShown(); };
    case WaitKind::Velto:
        what = "Velto's panel to show his message whole";
        return [this] { return veltoTextWhole(); };
    case WaitKind::BottleCharged:
    case WaitKind::JournalGlow:
    case WaitKind::HintArrow:
        return hudSectionCondition(step.wait, what);
    case WaitKind::MinigameSolved:
        what = "the mini-game to be solved";
        return [this] { return MinigameView(*game_).isSolved(); };
    case WaitKind::MinigameFinished:
        what = "the mini-game to be finished";
        return [this] { return MinigameView(*game_).isFinished(); };
    case WaitKind::MinigameState:
        what = "the mini-game in the state '" + step.name + "'";
        return [this, name = step.name] {
            const std::vector<std::string> states = MinigameView(*game_).activeStates();
            return std::find(states.begin(), states.end(), name) != states.end();
        };
    case WaitKind::Splash:
        what = "the gray splash to have run " + std::to_string(step.value) + " of its length";
        // No progress is reported while no splash plays, and that does not count as reached. The
        // share is the one holdSplash then keeps.
        return [this, share = step.value] {
            const std::optional<float> progress = view().graySplashProgress();
            return progress && *progress >= share;
        };
    }
    // A kind without a case gets a test that does not hold, so its wait fails at the ceiling.
    return [] { return false; };
}

// The last kind is the default, so a new kind passed here needs a case of its own or it would wait
// for the arrow.
std::function<bool()> Runner::hudSectionCondition(WaitKind wait, std::string& what) const
{
    switch (wait)
    {
    case WaitKind::BottleCharged:
        what = "the hint bottle to be charged";
        return [this] { return Player::hintBottleCharged(*game_); };
    case WaitKind::JournalGlow:
        what = "the journal button to glow";
        return [this] { return Player::journalButtonGlowing(*game_); };
    default:
        what = "a hint's arrow to show";
        return [this] { return Player::hintArrowShown(*game_); };
    }
}

// Runs after each step that has done its work, to catch faults the step did not look for: new
// errors in the log and string ids shown in place of their texts. Before the game has started
// there is nothing to look at.
void Runner::checkWhatShows()
{
    if (!game_)
        return;
    const std::vector<std::string> errors = game_->log().errors();
    // Only errors added since the last look count, and the first of them is reported. With 2 seen
    // and 5 logged it is the third, at index 2.
    if (errors.size() > errorsSeen_)
    {
        const std::string& first = errors[errorsSeen_];
        errorsSeen_ = errors.size();
        throw Failure("the game logged an error: " + first);
    }
    const StringBase* strings = StringBase::instance();
    if (!strings)
        return;
    for (const std::wstring& text : view().visibleTexts())
    {
        // Only texts of plain ASCII without spaces can be ids here: "button_ok" is looked up, "New
        // game" is passed over for its space. This also makes the narrowing below lossless.
        if (!std::all_of(text.begin(), text.end(), [](wchar_t c) { return c > L' ' && c < 0x7f; }))
            continue;
        const std::string narrow(text.begin(), text.end());
        if (strings->hasString(CrcString(narrow.c_str())))
            throw Failure("the screen shows the string id '" + narrow + "' instead of its text");
    }
}

// Puts together what a reader needs to understand the failure: the step with its line, what the
// game showed, the end of the log and a picture of the frame. If the game has not started, the
// first line is all there is.
std::string Runner::report(const Step& step, const std::string& failure)
{
    std::ostringstream text;
    text << fileName_ << ":" << step.line << ": '" << step.source << "' failed: " << failure << "\n";
    if (!game_)
        return text.str();
    text << view().describe() << MinigameView(*game_).describe();
    const std::vector<std::string> lines = game_->log().lines();
    text << "last log lines:\n";
    // With 25 lines it starts at the sixth, index 5. The comparison is needed because the sizes
    // are unsigned, and subtracting from fewer than 20 lines would wrap round to a huge number.
    for (std::size_t n = lines.size() > reportedLogLines ? lines.size() - reportedLogLines : 0; n < lines.size(); ++n)
        text << "  " << lines[n] << "\n";
    if (!options_.output.empty() && !game_->quitRequested())
    {
        // Captured from the game directly and not through captureFrame of the runner, which waits
        // for loading and may throw another Failure, this time outside the try block in run.
        const GameHarness::Frame shot = game_->captureFrame(options_.frameTime);
        const std::filesystem::path file = options_.output / (std::filesystem::path(fileName_).stem().string() +
                                                              "_line" + std::to_string(step.line) + ".png");
        std::filesystem::create_directories(options_.output);
        if (savePng(Picture{shot.width, shot.height, shot.pixels}, file))
            text << "frame: " << file.string() << "\n";
    }
    return text.str();
}

// Like clickObject, it waits for the object to be stable and interactive, but then only moves the
// pointer there, with no button and no new seed. The point is found inside the wait, in the last
// test that held, and is not searched again after the settling frames.
void Runner::hoverObject(const ObjectPath& path, const std::optional<SectionPoint>& at)
{
    std::optional<Harness::LayoutPoint> point;
    waitFor(path.location + "/" + path.section + " to show " + path.object + " to rest the pointer on", [&] {
        const GameView game = view();
        const Gamecore::Sections::Explore* section = game.location() == path.location && game.isSettledIn(path.section)
                                                         ? game.exploreSection(path.section)
                                                         : nullptr;
        const Gamecore::Sections::ExploreObject* object = section ? game.object(path) : nullptr;
        if (section && !object)
            throw Failure("the section has no object '" + path.object + "'");
        if (!object || object->isChangingState() || !interactive(*object))
            return false;
        // Stops the wait at once: a given point that picks something else while the object stands
        // ready is taken as a wrong point in the step.
        if (at && section->pickObject(unsigned(at->x), unsigned(at->y)) != object)
            throw Failure("the point " + std::to_string(at->x) + "," + std::to_string(at->y) + " of " + path.section +
                          " does not pick " + path.object);
        const std::optional<SectionPoint> found = at ? at : findPoint(*section, *object);
        if (found)
            point = Harness::LayoutPoint{section->getRect().left + found->x, section->getRect().top + found->y};
        return found.has_value();
    });
    const Harness::LayoutPoint to = toWindow(*point);
    game().pushMouseMove(to.x, to.y);
    frame();
}

namespace
{
// The first node of a name is shown as 'gear', the second as 'gear#2'.
std::string nodeLabel(const Step& step)
{
    return "'" + step.name + (step.count > 1 ? "#" + std::to_string(step.count) : std::string()) + "'";
}

std::string pointText(Harness::LayoutPoint point)
{
    return std::to_string(point.x) + "," + std::to_string(point.y);
}

// Frames after each move of a drag, so the game follows the pointer between them.
constexpr int framesPerMove = 2;
// Moves a drag to a position takes at most to close in on it, for games that
// do not move the object as far as the pointer; moves in a row that leave it
// where it was end the drag sooner.
constexpr int movesToPosition = 20;
// A single move without effect does not end the drag yet; two in a row do.
constexpr int stillMovesToGiveUp = 2;
}

// Waits until the mini-game's section is settled and the object is there. With picked set, it must
// also have a point where the game picks it; callers that bring a point of their own, or only pass
// over, leave that out. The place returned is read after the settling frames.
NodePlace Runner::waitForNode(const Step& step, const std::string& purpose, bool picked)
{
    std::optional<NodePlace> place;
    waitFor("the mini-game's 2D object " + nodeLabel(step) + " " + purpose, [&] {
        const MinigameView minigame(game());
        if (!minigame.state() || !view().isSettledIn(minigame.section()))
            return false;
        place = minigame.place(step.name, step.count);
        return place && (!picked || place->picked);
    });
    // The wait let frames pass.
    place = MinigameView(game()).place(step.name, step.count);
    if (!place || (picked && !place->picked))
        throw Failure("the mini-game's 2D object " + nodeLabel(step) + " went away");
    return *place;
}

// Moves the pointer and runs the given number of frames. The held buttons only describe the move
// event; pressing and releasing is up to button().
void Runner::pointerTo(Harness::LayoutPoint logical, std::uint32_t heldButtons, int frames)
{
    const Harness::LayoutPoint to = toWindow(logical);
    game().pushMouseMove(to.x, to.y, heldButtons);
    for (int n = 0; n < frames; ++n)
        frame();
}

// Sends one press or release and runs a frame. It does not move the pointer, so callers bring it
// there first, and each press needs its own release.
void Runner::button(bool down, std::uint8_t which, Harness::LayoutPoint logical)
{
    const Harness::LayoutPoint at = toWindow(logical);
    game().pushButton(down, which, at.x, at.y);
    frame();
}

// Clicks a 2D object of the mini-game with the left or right button. Without an offset, the point
// is one where the game picks the object; with one, it is the object's centre moved by the first
// offset.
void Runner::clickNode(const Step& step)
{
    const std::uint8_t which = step.right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    if (step.offsets.empty())
    {
        waitForNode(step, "to take a click", true);
        return click(
            [this, &step]() -> std::optional<Harness::LayoutPoint> {
                const std::optional<NodePlace> place = MinigameView(*game_).place(step.name, step.count);
                return place ? place->picked : std::nullopt;
            },
            which);
    }
    const Offset offset = step.offsets.front();
    const NodePlace place = waitForNode(step, "to take a click", false);
    const Harness::LayoutPoint point = place.centreOffsetBy(offset.dx, offset.dy);
    // A point from an offset may miss the object or lie under another one, so it is tested first
    // and the message names what is picked there.
    if (!MinigameView(*game_).picks(point, step.name, step.count))
    {
        const std::string picked = MinigameView(*game_).pickedAt(point);
        throw Failure("the point " + pointText(point) + " picks " + (picked.empty() ? "nothing" : "'" + picked + "'") +
                      ", not " + nodeLabel(step));
    }
    // The offset is kept but the centre is read again for each event, so the click goes along with
    // an object that moves.
    click(
        [this, &step, offset]() -> std::optional<Harness::LayoutPoint> {
            const std::optional<NodePlace> moved = MinigameView(*game_).place(step.name, step.count);
            return moved ? std::optional(moved->centreOffsetBy(offset.dx, offset.dy)) : std::nullopt;
        },
        which);
}

// Starts a drag and leaves the left button down; the caller has to release it. The place returned
// is the one before the press, and the drag's offsets count from there.
NodePlace Runner::pressOnNode(const Step& step)
{
    waitForNode(step, "to drag", true);
    reseedBeforePress();
    // Read again, since waiting for the locations to load may have run more frames.
    const std::optional<NodePlace> place = MinigameView(*game_).place(step.name, step.count);
    if (!place || !place->picked)
        throw Failure("the mini-game's 2D object " + nodeLabel(step) + " went away");
    // The pointer gets there with no button held and rests for two frames before the press.
    pointerTo(*place->picked, 0, framesPerMove);
    button(true, SDL_BUTTON_LEFT, *place->picked);
    return *place;
}

void Runner::dragNode(const Step& step)
{
    const NodePlace place = pressOnNode(step);
    Harness::LayoutPoint last = *place.picked;
    for (const Offset& offset : step.offsets)
    {
        // Each offset counts from where the object's centre was before the drag, not from the
        // previous point. With a centre of 100,50 the offsets 10,0 and 20,0 lead to 110,50 and
        // 120,50.
        last = place.centreOffsetBy(offset.dx, offset.dy);
        pointerTo(last, SDL_BUTTON_LMASK, framesPerMove);
    }
    button(false, SDL_BUTTON_LEFT, last);
}

// Drags an object to a position by looking where it has got to after each move and correcting the
// pointer by what is left. In a game that moves the object half as far as the pointer, a way of
// 100 leaves 50 after the first move, 25 after the second and so on, until the rest rounds to 0.
void Runner::dragNodeTo(const Step& step)
{
    const NodePlace place = pressOnNode(step);
    const float targetX = float(step.at->x);
    const float targetY = float(step.at->y);
    Harness::LayoutPoint pointer = *place.picked;
    std::optional<NodePlace> now = place;
    // The pointer is moved on by what is left of the way until the object
    // stands there, or stands still for moves in a row.
    for (int moves = 0, stills = 0; now && moves < movesToPosition && stills < stillMovesToGiveUp; ++moves)
    {
        const int dx = int(std::lround(targetX - now->positionX));
        const int dy = int(std::lround(targetY - now->positionY));
        if (dx == 0 && dy == 0)
            break;
        pointer = {pointer.x + dx, pointer.y + dy};
        pointerTo(pointer, SDL_BUTTON_LMASK, framesPerMove);
        const NodePlace before = *now;
        now = MinigameView(*game_).place(step.name, step.count);
        // A move that changes the position sets the count back to 0, so only moves in a row
        // without effect add up.
        stills = now && now->positionX == before.positionX && now->positionY == before.positionY ? stills + 1 : 0;
    }
    if (!now)
        throw Failure("the mini-game's 2D object " + nodeLabel(step) + " went away while dragged");
    // Judged while the button is still held: where the object goes after the release does not
    // count.
    const bool there = std::lround(targetX - now->positionX) == 0 && std::lround(targetY - now->positionY) == 0;
    button(false, SDL_BUTTON_LEFT, pointer);
    if (!there)
    {
        std::ostringstream text;
        text << "the mini-game's 2D object " << nodeLabel(step) << " stopped at " << now->positionX << ","
             << now->positionY << ", not " << step.at->x << "," << step.at->y;
        throw Failure(text.str());
    }
}

// Leads the pointer over the object with no button pressed, for games that react to the pointer
// alone. The centre is read once, so the path stays where it is even if the object moves.
void Runner::moveOverNode(const Step& step)
{
    const NodePlace place = waitForNode(step, "to pass over", false);
    for (const Offset& offset : step.offsets)
        pointerTo(place.centreOffsetBy(offset.dx, offset.dy), 0, framesPerMove);
}
}
