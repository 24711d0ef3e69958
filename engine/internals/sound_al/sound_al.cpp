/*
 * Owns one OpenAL buffer from construction to destruction and makes the instances that play it.
 * OpenAL refuses to delete a buffer still attached to a source, so the instances must have let go
 * of it before the sound is destroyed.
 */
#include "engine/internals/sound_al/sound_al.h"

#include "engine/internals/sound_al/sound_inst_al.h"

#include "engine/internals/logger/logger.h"

#include <AL/al.h>
#include <boost/core/demangle.hpp>

#include <typeinfo>

SoundAL::SoundAL(const char* name) : SoundCore(CrcString(name))
{
    LoggerPrefix prefix("%s - '%s'", boost::core::demangle(typeid(*this).name()).c_str(), name);
    // Clears an older error, which would otherwise be taken for a failure of alGenBuffers.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    switch (alGetError())
    {
    case AL_INVALID_VALUE:
        ORB_LOG_ERROR("The buffer array isn't large enough to hold the number of buffers requested.");
        throw Exception("buffer");
    case AL_OUT_OF_MEMORY:
        ORB_LOG_ERROR("Out of memory!");
        throw Exception("buffer");
    default:
        break;
    }
    buffer_ = buffer;
}

SoundAL::~SoundAL()
{
    ALuint buffer = buffer_;
    alDeleteBuffers(1, &buffer);
}

std::unique_ptr<SoundCoreInst> SoundAL::createInst(SoundThread& thread)
{
    return std::make_unique<SoundInstAL>(thread, *this);
}

float SoundAL::getLength() const
{
    ALint size = 0, bits = 0, channels = 0, frequency = 0;
    alGetBufferi(buffer_, AL_SIZE, &size);
    alGetBufferi(buffer_, AL_BITS, &bits);
    alGetBufferi(buffer_, AL_CHANNELS, &channels);
    alGetBufferi(buffer_, AL_FREQUENCY, &frequency);
    // 16-bit stereo at 44100 Hz makes 2 * 2 * 44100 = 176400 bytes a second, so 352800 bytes last
    // 2 seconds. A zero rate gives length 0 instead of a division by zero.
    const ALint bytesPerSecond = bits / 8 * channels * frequency;
    return bytesPerSecond > 0 ? float(size) / float(bytesPerSecond) : 0.0f;
}
