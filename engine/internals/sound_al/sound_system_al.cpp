/*
 * Runs the sound system on one OpenAL device and context, and turns whole Ogg data into filled
 * OpenAL buffers. The constructor opens the device, fills the source pool, reads the multichannel
 * formats and registers the .ogg loader. Only then does it set available_, without which
 * createStream and loadFromOgg give nothing. Instances that took a source sit in playing_, which
 * update walks to refresh them and to drop those left without one. The destructor goes the other
 * way and ends with the context and the device.
 */
#include "engine/internals/sound_al/sound_system_al.h"

#include "engine/internals/sound_al/default_sound.h"
#include "engine/internals/sound_al/ogg_whole_decoder.h"
#include "engine/internals/sound_al/sound_al.h"
#include "engine/internals/sound_al/sound_inst_al.h"
#include "engine/internals/sound_al/sound_loader_ogg.h"
#include "engine/internals/sound_al/sound_stream_al.h"
#include "engine/internals/sound_al/vorbis_channel_layout.h"

#include "engine/internals/sound/dummy_sound_core.h"
#include "engine/internals/sound/sound_man.h"

#include "engine/externals/rs/typed/extension_resource_loader_factory.h"

#include "engine/internals/logger/logger.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <physfs.h>

#include <algorithm>
#include <cctype>

namespace
{
// Set by the constructor and nulled at the end of the destructor, so after shutdown initialize can
// build a new one.
SoundSystemAL* instance_ = nullptr;

// The name with its extension replaced by ".ogg", lower-cased.
std::string streamFileName(const char* name)
{
    std::string file = name;
    const std::size_t slash = file.find_last_of("/\\");
    const std::size_t dot = file.find_last_of('.');
    // A dot before the last slash belongs to a directory: "music.v2/Theme" becomes
    // "music.v2/theme.ogg", and "Music/Theme.wav" becomes "music/theme.ogg".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        file.erase(dot);
    file += ".ogg";
    // The parameter is unsigned because tolower is undefined for negative char values.
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return file;
}
}

void SoundSystemAL::initialize(std::unique_ptr<AlDeviceOpener> opener)
{
    ORB_CHECK(!instance_);
    if (instance_)
        return;
    if (!opener)
        opener = std::make_unique<AlDeviceOpener>();
    // The result isn't kept here because the constructor stores itself in instance_. The opener is
    // used only during construction and dies when this function returns.
    new SoundSystemAL(*opener);
}

SoundSystemAL& SoundSystemAL::instance()
{
    ORB_CHECK(instance_);
    return *instance_;
}

void SoundSystemAL::shutdown()
{
    ORB_CHECK(instance_);
    delete instance_;
}

SoundSystemAL::SoundSystemAL(AlDeviceOpener& opener)
{
    // Both pointers are set before the sound manager and the default sound are made, so code run
    // by them can already find this system.
    instance_ = this;
    soundSystem_ = this;
    SoundMan::initialize();
    // On this return the sound manager exists, but without the .ogg loader and the default core.
    if (!openDevice(opener))
        return;

    pool_.fill();
    ORB_LOG_DEBUG("OpenAL: %d sources pooled", int(pool_.size()));
    formats_ = MultichannelFormats::ofCurrentContext();
    ORB_LOG_DEBUG("OpenAL: %s", formats_.describe().c_str());
    SoundMan::instance()->addLoaderFactory(std::make_unique<ExtensionResourceLoaderFactory<SoundLoaderOgg>>(".ogg"));
    // Has to come before the default clip is loaded, as loadFromOgg returns nothing while this is
    // false.
    available_ = true;

    std::unique_ptr<SoundAL> sound = loadFromOgg("default", defaultSound, defaultSoundSize);
    ORB_CHECK(sound);
    // Without the clip the silent core stays: every sound needs a core to play.
    if (sound)
        SoundMan::instance()->setDefaultResourceCore(std::move(sound));
}

bool SoundSystemAL::openDevice(AlDeviceOpener& opener)
{
    device_ = opener.open("Generic Software");
    if (!device_)
    {
        ORB_LOG_WARNING("SoundSystemAL: can't open software device. Trying hardware");
        device_ = opener.open(nullptr);
    }
    if (!device_)
    {
        ORB_LOG_ERROR("SoundSystemAL: can't open any device");
        return false;
    }
    ORB_LOG_DEBUG("SoundSystemAL: device '%s' opened", alcGetString(device_, ALC_DEVICE_SPECIFIER));
    context_ = alcCreateContext(device_, nullptr);
    if (!context_)
    {
        ORB_LOG_ERROR("SoundSystemAL: can't create context");
        alcCloseDevice(device_);
        // Nulled so that the destructor doesn't close the device a second time.
        device_ = nullptr;
        return false;
    }
    // OpenAL calls act on the current context, so the pool and the formats can only be set up
    // after this.
    alcMakeContextCurrent(context_);
    return true;
}

SoundSystemAL::~SoundSystemAL()
{
    // Sounds and their buffers go while the context is current.
    SoundMan::shutdown();
    // The list is intrusive: clearing it unlinks the instances and deletes none of them.
    playing_.clear();
    pool_.clear();
    if (context_)
    {
        // OpenAL doesn't destroy a context that is current, nor close a device that still has one,
        // hence this order.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_)
        alcCloseDevice(device_);
    instance_ = nullptr;
    soundSystem_ = nullptr;
}

void SoundSystemAL::update()
{
    for (auto it = playing_.begin(); it != playing_.end();)
    {
        SoundInstAL& instance = *it;
        // Advanced before the instance may be unlinked below, which would leave the iterator on an
        // element outside the list.
        ++it;
        instance.setVolume(instance.getVolume());
        instance.refresh();
        if (!instance.hasSource())
            instance.unlink();
    }
}

std::unique_ptr<SoundStream> SoundSystemAL::createStream(const char* name, bool looped)
{
    if (!available_)
        return nullptr;
    const std::string fileName = streamFileName(name);
    PHYSFS_File* file = PHYSFS_openRead(fileName.c_str());
    if (!file)
        return nullptr;
    try
    {
        // On success the stream owns the file. When its constructor throws, the file is still open
        // and the handler closes it.
        return std::make_unique<SoundStreamAL>(file, name, looped);
    }
    catch (const SoundStreamAL::Exception&)
    {
        PHYSFS_close(file);
        return nullptr;
    }
}

std::unique_ptr<SoundAL> SoundSystemAL::loadFromOgg(const char* name, const std::uint8_t* bytes, std::size_t size)
{
    if (!available_)
        return nullptr;
    std::unique_ptr<SoundAL> sound;
    try
    {
        sound = std::make_unique<SoundAL>(name);
    }
    catch (const SoundAL::Exception&)
    {
        return nullptr;
    }
    std::optional<DecodedPcm> pcm = decodeWholeOgg(name, bytes, size);
    if (!pcm)
        return nullptr;
    const std::optional<VorbisChannelLayout> layout = VorbisChannelLayout::choose(pcm->channels, formats_);
    if (!layout)
    {
        ORB_LOG_ERROR("Error while decoding ogg file '%s': it has %d channels, more than the %d that are played", name,
                      pcm->channels, VorbisChannelLayout::mostChannels);
        return nullptr;
    }
    // Samples take two bytes, so a stereo frame is 4 bytes; the division drops an incomplete last
    // frame.
    const std::size_t frames = pcm->bytes.size() / (std::size_t(pcm->channels) * 2);
    // Makes room for the in-place conversion, then cuts to its result. With 100 frames of 5
    // channels, 1000 bytes grow to 1200 for a 6-channel format; mixed down to stereo they stay
    // 1000 and are then cut to 400.
    pcm->bytes.resize(frames * std::size_t(std::max(layout->inputChannels(), layout->outputChannels())) * 2);
    pcm->bytes.resize(layout->convert(pcm->bytes.data(), frames));
    // OpenAL copies the samples, so the decoded data can go when this function returns.
    alBufferData(sound->getBuffer(), layout->format(), pcm->bytes.data(), ALsizei(pcm->bytes.size()),
                 ALsizei(pcm->rate));
    return sound;
}

void SoundSystemAL::addPlayingInstance(SoundInstAL& instance)
{
    // A stopped instance stays listed until the next update.
    if (!instance.PlayingSoundHook::is_linked())
        playing_.push_back(instance);
}

std::size_t SoundSystemAL::playingInstanceCount() const
{
    // Walks the whole list, as it keeps no count, and includes stopped instances that update has
    // not removed yet.
    return playing_.size();
}

void SoundSystemAL::dumpPlayingSounds() const
{
    for (const SoundInstAL& instance : playing_)
        ORB_LOG_WARNING("%s", instance.getSound().getName().text.c_str());
}
