#include "fsm/player_settings.h"

#include "fsm/fsm_config.h"

#include "serialize/serialize_archive.h"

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
    arc % sfxVolume % environmentVolume % musicVolume % windowed % keepAspectRatio % customCursor % textAutoAdvance;
}
