/*
 * Prepares what the splash screens need and frees it afterwards. Construction makes a resource
 * group, reads the list, loads the splash directories into that group, starts the common preload
 * and leaves index 0 as the parameter for Splash. Destruction unloads the group.
 */
#include "game/src/fsm/system.h"

#include "game/src/fsm/splash.h"
#include "game/src/fsm/splash_list.h"
#include "game/src/helpers/resource_pack.h"

#include "engine/internals/engine/texture_man.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/externals/rs/thread_groups_scope.h"
#include "engine/internals/sound/sound_man.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<System> systemRegistration;
constexpr const char* className = "FsmStates::System";

// Turns the managers' asynchronous loading off while it lives.
class SynchronousLoading
{
public:
    // The flags are set to fixed values, not saved and restored. With two of these nested, the end
    // of the inner one would already turn asynchronous loading on again.
    SynchronousLoading()
    {
        TextureMan::instance()->setAsyncLoading(false);
        SoundMan::instance()->setAsyncLoading(false);
    }
    ~SynchronousLoading()
    {
        TextureMan::instance()->setAsyncLoading(true);
        SoundMan::instance()->setAsyncLoading(true);
    }
    SynchronousLoading(const SynchronousLoading&) = delete;
    SynchronousLoading& operator=(const SynchronousLoading&) = delete;
};
}

System::System() : resGroupSplash_(Rs::ResourceSystem::instance().createGroup())
{
    loadSplashList();
    ORB_CHECK(resGroupSplash_);
    loadSplashResources();
    // These load in the background while the splashes show.
    ancestor<Root>().preloadCommonResources();
    // Set before the constructor ends, so that the parameters are there when the default child
    // Splash is entered.
    getFsm().setParameters(Splash::Parameters{0});
}

System::~System()
{
    if (resGroupSplash_)
        unloadSplashResources();
    splashes_.clear();
}

// Without a group the files still load, but outside it, and the destructor then has nothing to
// unload.
void System::loadSplashResources()
{
    const SynchronousLoading synchronous;
    // The splash pictures and sounds belong to the splash group alone, so
    // unloading it after the last splash frees them.
    const Rs::ThreadGroupsScope scope(resGroupSplash_ ? std::optional(resGroupSplash_->mask_) : std::nullopt);
    for (const FsmConfigValues::ResourceDir& dir : ancestor<Root>().getConfig().splashResources_)
        Helpers::ResourcePack::loadDirectory(dir.path, dir.recursive);
}

// Valid indices run from 0 to the count less one. The fallback is static because the result is a
// reference that must outlive the call.
const std::string& System::getSplashName(unsigned index) const
{
    ORB_CHECK(index < splashes_.size());
    static const std::string none;
    return index < splashes_.size() ? splashes_[index] : none;
}

void System::loadSplashList()
{
    splashes_ = SplashList::read(className);
}

void System::unloadSplashResources()
{
    // The check reports a missing group; the condition after it keeps the empty optional from
    // being dereferenced.
    ORB_CHECK(resGroupSplash_);
    if (resGroupSplash_)
        Rs::ResourceSystem::instance().unloadGroups(resGroupSplash_->mask_);
}

std::optional<std::uint64_t> System::getSplashGroupMask() const
{
    return resGroupSplash_ ? std::optional(resGroupSplash_->mask_) : std::nullopt;
}
}
