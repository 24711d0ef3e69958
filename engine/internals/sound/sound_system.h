#pragma once

#include <boost/intrusive/list.hpp>

#include <memory>

class SoundStream;
class SoundThread;

struct SoundThreadRegistryTag;
using SoundThreadRegistryHook =
    boost::intrusive::list_base_hook<boost::intrusive::tag<SoundThreadRegistryTag>,
                                     boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

// The process-wide owner of the audio device, seen from the code that plays
// sounds: whether sound works, the per-frame refresh and stream opening.
class SoundSystem
{
public:
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    static SoundSystem& instance();
    static bool exists() { return soundSystem_ != nullptr; }

    virtual bool isAvailable() const = 0;
    // Main thread, once a frame: refreshes the playing sound instances.
    virtual void update() {}
    // The stream of the named file, or none when it cannot be opened.
    virtual std::unique_ptr<SoundStream> createStream(const char* name, bool looped) = 0;

    std::size_t registeredThreadCount() const { return threads_.size(); }

protected:
    SoundSystem();
    virtual ~SoundSystem();

    static inline SoundSystem* soundSystem_ = nullptr;

private:
    friend class SoundThreadFriendSoundSystem;

    boost::intrusive::list<SoundThreadRegistryHook, boost::intrusive::base_hook<SoundThreadRegistryHook>,
                           boost::intrusive::constant_time_size<false>>
        threads_;
};

// The base through which a sound thread joins and leaves the registry.
class SoundThreadFriendSoundSystem : public SoundThreadRegistryHook
{
protected:
    SoundThreadFriendSoundSystem();
    ~SoundThreadFriendSoundSystem() = default;
};
