#pragma once

typedef struct ALCdevice_struct ALCdevice;

// Opens OpenAL devices by name (null for the default device); tests put in
// one that refuses some names.
class AlDeviceOpener
{
public:
    virtual ~AlDeviceOpener() = default;
    virtual ALCdevice* open(const char* deviceName);
};
