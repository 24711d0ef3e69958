/*
 * Opens an OpenAL playback device by name.
 */
#include "engine/internals/sound_al/al_device_opener.h"

#include <AL/alc.h>

// A null name picks the default device; a null result means failure.
ALCdevice* AlDeviceOpener::open(const char* deviceName)
{
    return alcOpenDevice(deviceName);
}
