#pragma once

#include "engine/internals/sound/sound_system.h"
#include "engine/internals/sound_al/al_device_opener.h"
#include "engine/internals/sound_al/multichannel_formats.h"
#include "engine/internals/sound_al/sound_inst_al.h"
#include "engine/internals/sound_al/source_pool.h"

#include <boost/intrusive/list.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

typedef struct ALCcontext_struct ALCcontext;

class SoundAL;

// The sound system on OpenAL: the device and context, the pool of sources,
// the sound manager and its built-in default sound. Without a device it
// stays unavailable and every sound is silent.
class SoundSystemAL : public SoundSystem
{
public:
    // The opener is for tests; by default devices are opened by OpenAL.
    static void initialize(std::unique_ptr<AlDeviceOpener> opener = nullptr);
    static SoundSystemAL& instance();
    static void shutdown();

    bool isAvailable() const override { return available_; }
    void update() override;
    std::unique_ptr<SoundStream> createStream(const char* name, bool looped) override;

    // Loader threads and the main thread. None when unavailable or broken.
    std::unique_ptr<SoundAL> loadFromOgg(const char* name, const std::uint8_t* bytes, std::size_t size);

    // Settled at start-up, read by loader and sound threads.
    const MultichannelFormats& multichannelFormats() const { return formats_; }

    std::optional<std::uint32_t> acquireSource() { return pool_.acquire(); }
    void releaseSource(std::uint32_t source) { pool_.release(source); }
    std::size_t pooledSourceCount() const { return pool_.size(); }

    // Main thread: an instance that took a source joins the refreshed list.
    void addPlayingInstance(SoundInstAL& instance);
    std::size_t playingInstanceCount() const;
    void dumpPlayingSounds() const;

private:
    explicit SoundSystemAL(AlDeviceOpener& opener);
    ~SoundSystemAL() override;

    bool openDevice(AlDeviceOpener& opener);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    SourcePool pool_;
    MultichannelFormats formats_;
    bool available_ = false;
    boost::intrusive::list<SoundInstAL, boost::intrusive::base_hook<PlayingSoundHook>,
                           boost::intrusive::constant_time_size<false>>
        playing_;
};
