#pragma once

#include "game/src/fsm/profile_store.h"
#include "game/src/helpers/edition.h"
#include "game/src/helpers/user_data_folder.h"
#include "game/testing/scoped_start_up_options.h"

#include "engine/internals/logger/testing/scoped_environment.h"
#include "engine/internals/serialize/serializer.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace Harness
{
// The profile a run that skips the first start plays in.
inline constexpr const char* seededProfileName = "Player";

// Leaves the profile store below the user data folder `dataHome`
// ($XDG_DATA_HOME) as a first start does once the player named a profile:
// one profile, current. A store already there, whatever it holds (damage
// too), or its backups alone, are left as they are, so a run started again
// on the same folder keeps what it played. Written through the game's own
// store; throws std::runtime_error when it cannot be.
inline void seedProfileStore(const std::filesystem::path& dataHome, const std::string& name = seededProfileName,
                             Edition edition = Edition::Original)
{
    // The store logs, and logging needs the start-up options.
    const ScopedStartUpOptions options;
    const ScopedEnvironment home("XDG_DATA_HOME", dataHome.string());
    const std::filesystem::path folder = Helpers::getUserDataFolder(edition);
    // Looked for before the store opens: opening one may already change a damaged file.
    std::error_code error;
    for (const char* file : {"profiles.bin", "profiles.dat"})
        if (std::filesystem::exists(folder / file, error))
            return;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::string file = entry.path().filename().string();
        if (file.starts_with("profiles.") && file.ends_with(".bak"))
            return;
    }
    const std::unique_ptr<Serializer> store = openProfileStore(folder, 0);
    const std::optional<std::uint32_t> index = store->addProfile(name);
    if (!index || !store->switchToProfile(*index) || !store->flush())
        throw std::runtime_error("the profile \"" + name + "\" could not be written below " + dataHome.string());
}
}
