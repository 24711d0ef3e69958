#pragma once

#include "engine/internals/sound/sound_core.h"

#include <cstdint>
#include <stdexcept>

// A sound decoded whole into one OpenAL buffer.
class SoundAL : public SoundCore
{
public:
    struct Exception : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // Throws Exception when no buffer can be generated.
    explicit SoundAL(const char* name);
    ~SoundAL() override;

    std::unique_ptr<SoundCoreInst> createInst(SoundThread& thread) override;
    float getLength() const override;

    std::uint32_t getBuffer() const { return buffer_; }

private:
    std::uint32_t buffer_ = 0;
};
