/*
 * Fills, stores and repairs the player's options: defaults come from the configuration, one
 * routine both reads and writes the record, and bad volumes are put right with a note of what they
 * were.
 */
#include "game/src/fsm/player_settings.h"

#include "game/src/fsm/fsm_config.h"

#include "engine/internals/serialize/serialize_archive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

PlayerSettings PlayerSettings::defaults(const FsmConfigValues& config)
{
    PlayerSettings settings;
    settings.sfxVolume = config.sfxDefaultVolume_;
    settings.environmentVolume = config.environmentDefaultVolume_;
    settings.musicVolume = config.musicDefaultVolume_;
    return settings;
}

void PlayerSettings::serialize(SerializeArchive& arc)
{
    // The order of this chain is the stored format, so moving a field makes records already
    // written read wrongly.
    arc % sfxVolume % environmentVolume % musicVolume % windowed % keepAspectRatio % customCursor % textAutoAdvance;
}

std::string PlayerSettings::clampVolumes(const FsmConfigValues& config)
{
    const PlayerSettings fallback = defaults(config);
    std::string changed;
    for (auto [volume, byDefault, name] : {std::tuple{&sfxVolume, fallback.sfxVolume, "effects"},
                                           std::tuple{&environmentVolume, fallback.environmentVolume, "environment"},
                                           std::tuple{&musicVolume, fallback.musicVolume, "music"}})
    {
        // NaN fails both comparisons and so goes on to the repair.
        if (*volume >= 0.0f && *volume <= 1.0f)
            continue;
        char text[48];
        // The note takes the value before it is repaired; two repairs read "effects -1, music
        // 1e+30".
        std::snprintf(text, sizeof(text), "%s%s %g", changed.empty() ? "" : ", ", name, double(*volume));
        changed += text;
        *volume = std::isnan(*volume) ? byDefault : std::clamp(*volume, 0.0f, 1.0f);
    }
    return changed;
}
