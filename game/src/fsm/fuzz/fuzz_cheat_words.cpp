#include "game/src/fsm/cheat_words.h"

#include "engine/internals/logger/global_config.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A cheat file read from any bytes, with its conflict check; what it keeps
// must hold together and every word must fire when typed on its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool configured = (GlobalConfig::initialize(false, false), true);
    (void)configured;
    FsmStates::CheatWords cheats;
    cheats.parse(std::string_view(reinterpret_cast<const char*>(data), size), "/cheats/cheats.xml", "fuzz");
    const auto& words = cheats.getWords();
    const auto& scripts = cheats.getScripts();
    if (words.size() != scripts.size())
        __builtin_trap();
    std::size_t longest = 0;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        if (word.empty() || scripts[i].empty() || scripts[i][0] != '/')
            __builtin_trap();
        for (const char c : word)
            if (std::tolower(static_cast<unsigned char>(c)) != static_cast<unsigned char>(c))
                __builtin_trap();
        longest = std::max(longest, word.size());
        // Typed after other text, the word still fires: its own script or an
        // earlier word's that it ends with.
        const std::string* fired = cheats.findEndingOf("#" + word);
        if (!fired || fired < &scripts.front() || fired > &scripts[i])
            __builtin_trap();
    }
    if (cheats.getMaxWordLength() != longest)
        __builtin_trap();
    return 0;
}
