#include "game/src/spec/menu/fuzz/main_menu_game.h"
#include "game/src/spec/menu/menu_options.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/slider.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/sound/sound_thread.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

// The input is the player's settings record as the profile store holds it:
// values in a row, each a kind byte (its value modulo 4: 0 float, 1 bool,
// 2 int, 3 string) and then its bytes (four for a float or an int, in the
// machine's order, one for a bool; for a string a length byte and that many
// bytes). A value cut short by the end is not written. The running game reads
// the record from its store and applies it, then opens the options screen on
// it for a frame: every volume must lie in 0 to 1, and each slider show its
// thread's.
namespace
{
using FsmStates::MenuStates::ActiveStates::Main;
using FsmStates::MenuStates::ActiveStates::Options;

constexpr int mostValues = 16;

// Writes the input's values into the archive.
void writeValues(SerializeArchive& arc, const std::uint8_t* data, std::size_t size)
{
    const auto take = [&](void* out, std::size_t count) {
        if (size < count)
            return false;
        std::memcpy(out, data, count);
        data += count;
        size -= count;
        return true;
    };
    for (int written = 0; written < mostValues && size > 0; ++written)
    {
        const std::uint8_t kind = *data;
        ++data;
        --size;
        switch (kind % 4)
        {
        case 0:
            if (float value = 0.0f; take(&value, sizeof(value)))
                arc % value;
            break;
        case 1:
            if (std::uint8_t byte = 0; take(&byte, 1))
            {
                bool flag = byte != 0;
                arc % flag;
            }
            break;
        case 2:
            if (std::int32_t value = 0; take(&value, sizeof(value)))
                arc % value;
            break;
        default:
            if (std::uint8_t length = 0; take(&length, 1))
            {
                std::string text(length, '\0');
                if (take(text.data(), length))
                    arc % text;
            }
            break;
        }
    }
}

bool isVolume(float value)
{
    return value >= 0.0f && value <= 1.0f;
}

// Reads the record from the store and applies it, then shows it on the options screen.
void playRecord(ProgramRun& run, const std::uint8_t* data, std::size_t size)
{
    FsmStates::RootBase& root = run.root();
    {
        const SerializeArchivePtr arc = root.getSerializer().getSaveArchive("settings", 3);
        writeValues(*arc, data, size);
    }
    root.loadSettings();
    SoundThread* const threads[] = {&root.getSoundFxThread(), &root.getSoundEnvThread(), &root.getMusicThread()};
    for (const SoundThread* thread : threads)
        if (!isVolume(thread->getVolume()))
            std::abort();

    Fini::Fsm& fsm = root.getFsm();
    fsm.transit(*run.active<Main>(), &Options::getStateDescriptor());
    run.frame();
    const Options* options = run.active<Options>();
    if (!options)
        std::abort();
    const char* const sliders[] = {"sfx_volume", "env_volume", "music_volume"};
    for (std::size_t i = 0; i < std::size(sliders); ++i)
    {
        const auto* slider = dynamic_cast<const Gui::Slider*>(
            options->getGuiManager().getRootWidget().findWidget(CrcString(sliders[i]), false));
        if (!slider || slider->getValue() != threads[i]->getVolume())
            std::abort();
    }
    fsm.transit(*run.active<Options>(), &Main::getStateDescriptor());
    if (!run.active<Main>())
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MainMenuGame game("fuzz_settings_record");
    playRecord(game.run, data, size);
    return 0;
}
