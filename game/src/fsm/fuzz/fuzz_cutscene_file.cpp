#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/cutscene/cutscene_opened.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/gamecore/fuzz/memory_mount.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/program_run.h"

#include "fini/fsm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

// The input is a cutscene file, "/cutscenes/fuzz/cutscene.xml", served from
// memory in front of the sample data with a layout, a script, a playlist, a
// voice and a video beside it, and started in the running game's yard as a
// script starts one. Whatever the file holds, the cutscene opens or closes
// at once, plays a few frames, and closes when it is finished.
namespace
{
const char* const layout = R"(<?xml version="1.0" encoding="utf-8"?>
<gui>
  <label id="subtitles"><position x="100" y="600"/><text font="/fonts/body.font" color="FFFFFFFF"/></label>
  <button id="next"><position x="700" y="700"/><view><normal src="/menu/button_normal.png"/></view></button>
  <button id="skip"><position x="860" y="700"/><view><normal src="/menu/button_normal.png"/></view></button>
  <image id="picture"><position x="0" y="0"/><size width="320" height="240"/></image>
</gui>
)";

const char* const script = R"(
function skip() finishCutscene(false) end
function nextText() moveToNextCutsceneSubtitles() end
function note() global.fuzz_note = "1" end
)";

const char* const playlist = R"(<?xml version="1.0" encoding="utf-8"?>
<playlist><track id="0" src="voice.ogg"/></playlist>
)";

std::string readSample(const std::filesystem::path& path)
{
    std::ifstream in(std::filesystem::path(ORB_GAME_DATA_DIR) / "resources" / path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first video of the sample's cutscenes; empty when there is none.
std::string sampleVideo()
{
    const std::filesystem::path folder = std::filesystem::path(ORB_GAME_DATA_DIR) / "resources/cutscenes";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".ogv")
            return readSample(entry.path().lexically_relative(std::filesystem::path(ORB_GAME_DATA_DIR) / "resources"));
    return {};
}

struct Game
{
    Game() : voice(readSample("cutscenes/intro/arrival.ogg")), video(sampleVideo())
    {
        if (run.startHeadless(ORB_GAME_DATA_DIR))
            std::abort();
        media.emplace(
            FuzzSupport::MemoryFiles{{"cutscenes/fuzz/voice.ogg", voice}, {"cutscenes/fuzz/video.ogv", video}});
        if (run.clickMenuButton("button_start_game"))
            std::abort();
        stepUntil([this] { return run.active<FsmStates::LocationStates::Empty>() != nullptr; });
        // The yard may open with a cutscene of its own.
        closeCutscene();
    }

    void closeCutscene()
    {
        run.frame();
        if (run.active<FsmStates::CutsceneOpened>())
            run.root().getFsm().processEvent(CutsceneEvents::FinishCutscene(false));
        run.frame();
        if (run.active<FsmStates::CutsceneOpened>())
            std::abort();
    }

    void stepUntil(const std::function<bool()>& condition)
    {
        if (!run.stepUntil(condition))
            std::abort();
    }

    const std::string voice;
    const std::string video;
    ScopedUserFolders home{"fuzz_cutscene_file"};
    // Sounds and videos stay open on their threads a while after the
    // cutscene closed, so they are served until the program has stopped.
    std::optional<FuzzSupport::MemoryMount> media;
    ProgramRun run;
};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Game game;
    const FuzzSupport::MemoryMount mount({
        {"cutscenes/fuzz/cutscene.xml", std::string_view(reinterpret_cast<const char*>(data), size)},
        {"cutscenes/fuzz/layout.gui", layout},
        {"cutscenes/fuzz/s.lua", script},
        {"cutscenes/fuzz/music.muslist", playlist},
    });
    game.run.root().getFsm().processEvent(GameEvents::StartCutscene("/cutscenes/fuzz/cutscene.xml"));
    for (int i = 0; i < 3; ++i)
        game.run.frame();
    game.closeCutscene();
    return 0;
}
