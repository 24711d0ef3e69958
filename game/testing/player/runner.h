#pragma once

#include "game/testing/game_harness.h"
#include "game/testing/layout_point.h"
#include "game/testing/player/minigame_view.h"
#include "game/testing/player/player.h"
#include "game/testing/player/step_file.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace Gamecore::Sections
{
class Explore;
class ExploreObject;
}

namespace Player
{
class BeforeInput;
class GameView;

// Runs the steps of one file in order on a game it starts itself; the first
// step that fails ends the run with a report of what the game showed.
class Runner
{
public:
    Runner(std::string fileName, const Options& options);
    ~Runner();

    Outcome run(const std::vector<Step>& steps);

private:
    struct Failure : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    void perform(const Step& step);
    void startGame();
    GameHarness& game();
    GameView view() const;

    void frame();
    // The next frame, read back.
    GameHarness::Frame captureFrame();
    // Waits, the game's clock held, until nothing is left to load.
    void finishLoading();
    // Nothing queued or loading on any thread, the locations loaded: what
    // a frame shows has loaded.
    bool nothingLoading() const;
    // Steps frames until the condition holds, then lets what moved come to
    // rest; fails past the ceiling, whatever the frame count.
    void waitFor(const std::string& what, const std::function<bool()>& condition);
    // Steps frames until the condition holds, nothing more; fails past the ceiling.
    void waitUntil(const std::string& what, const std::function<bool()>& condition);
    void settle();

    // Where a click goes, asked in the frame of the press and again in that
    // of the release, so that a moving object is met where that frame has it;
    // none keeps the point aimed at last.
    using Aim = std::function<std::optional<Harness::LayoutPoint>()>;
    // Before a press: the generators seeded alike with nothing loading.
    void reseedBeforePress();
    void click(const Aim& aim, std::uint8_t button = 1);
    void clickLogical(int x, int y);
    // The object's point found anew each time, in logical pixels.
    static Aim aimAt(const Gamecore::Sections::Explore& section, const Gamecore::Sections::ExploreObject& object);
    // A disabled one: a button shown disabled, which is clicked all the same.
    void clickWidget(Layout layout, const std::string& id, bool disabled = false);
    // A button of the main menu, once the menu shows at rest.
    void clickMenu(const char* button);
    // The widget of that id and class in the menu screen that shows, waited for.
    template <class W>
    const W& menuControl(const std::string& id, const char* kind);
    void typeText(const std::string& text);
    void createProfile(const std::string& name);
    void selectProfile(const std::string& name);
    void check(const std::string& id, bool on);
    void slide(const std::string& id, float value);
    Harness::LayoutPoint toWindow(Harness::LayoutPoint logical);
    // At the given point when there is one, which must pick the object.
    void clickObject(const ObjectPath& path, const std::optional<SectionPoint>& at);
    // The first object of the section whose state the pattern names.
    void clickState(const ObjectPath& section, const std::string& state);
    void clickExit();
    void takeFromBar(const std::string& item);
    void playRound(const std::string& section);
    void takePicture(const std::string& name, int frames);
    void restart();
    // The pointer moved onto the object, as a click's is, and left resting there.
    void hoverObject(const ObjectPath& path, const std::optional<SectionPoint>& at);
    // The mini-game's 2D objects: clicked at a point that picks them or at
    // an offset from the centre; dragged along offsets or to a position;
    // passed over by the pointer.
    void clickNode(const Step& step);
    void dragNode(const Step& step);
    void dragNodeTo(const Step& step);
    void moveOverNode(const Step& step);
    // Waits for the step's 2D object in the shown mini-game, settled, and
    // for a point that picks it when `picked` asks for one.
    NodePlace waitForNode(const Step& step, const std::string& purpose, bool picked);
    // The left button pressed on a point that picks the step's 2D object,
    // as a click's press is made; where it stood then.
    NodePlace pressOnNode(const Step& step);
    // The pointer moved to a logical point, then that many frames; a button
    // pressed or released at one, then a frame.
    void pointerTo(Harness::LayoutPoint logical, std::uint32_t heldButtons, int frames);
    void button(bool down, std::uint8_t button, Harness::LayoutPoint logical);
    void wait(const Step& step);
    std::function<bool()> condition(const Step& step, std::string& what) const;
    // The waits on the hint bottle and the journal button.
    std::function<bool()> hudSectionCondition(WaitKind wait, std::string& what) const;

    // Fails on an error logged since the last look, or on a text that shows
    // a string id instead of its text.
    void checkWhatShows();

    std::string report(const Step& step, const std::string& failure);

    // The gray splash held at the share `wait splash` named until the next
    // picture: set back by one frame time before each frame, so that every
    // frame's step brings it to the same moment whatever the frame time.
    void holdSplash();
    std::optional<float> heldSplash_;

    // Velto's calls: his messages clicked through, each completed and then
    // left, until his panels have closed; his panel with the text whole.
    void answerVelto();
    bool veltoTextWhole() const;
    // Frames run until the next one ends with Velto's flicker at its top, so
    // the picture after `wait velto` shows him the same at every run.
    void holdVeltoAtFullLight();
    bool heldVelto_ = false;

    std::string fileName_;
    Options options_;
    std::optional<TemporaryFolder> ownDataHome_;
    std::filesystem::path dataHome_;
    std::unique_ptr<GameHarness> game_;
    std::shared_ptr<BeforeInput> beforeInput_;
    long frames_ = 0;
    std::size_t errorsSeen_ = 0;
    // The music's picks of its next track.
    std::minstd_rand musicPicks_;
};
}
