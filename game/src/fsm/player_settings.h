#pragma once

#include "engine/internals/serialize/serializable.h"

#include <string>

struct FsmConfigValues;

// What the player chose on the options screen, kept in the archive
// "settings" of the current profile.
struct PlayerSettings : Serializable
{
    static constexpr const char* archiveName = "settings";
    static constexpr int archiveVersion = 3;

    // The configured default volumes, everything else as a new player finds it.
    static PlayerSettings defaults(const FsmConfigValues& config);

    // The fields in their stored order.
    void serialize(SerializeArchive& arc) override;
    // Brings a damaged or hand-edited record's volumes into 0..1: one out of
    // range takes the nearer end, one that is no number the configured
    // default. Answers what it changed ("music 1e+30"), empty when nothing.
    std::string clampVolumes(const FsmConfigValues& config);

    float sfxVolume = 0.0f;
    float environmentVolume = 0.0f;
    float musicVolume = 0.0f;
    bool windowed = false;
    bool keepAspectRatio = true;
    bool customCursor = true;
    bool textAutoAdvance = true;
};
