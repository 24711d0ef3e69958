#pragma once

#include "engine/internals/sound/sound.h"
#include "engine/internals/sound/sound_core.h"

#include "engine/externals/rs/typed/one_step_resource_loader.h"

// Reads a sound's ".ogg" file and decodes it whole on a loader thread.
class SoundLoaderOgg : public OneStepResourceLoader<Sound, SoundCore>
{
public:
    using OneStepResourceLoader::OneStepResourceLoader;

protected:
    std::unique_ptr<SoundCore> load() override;
};
