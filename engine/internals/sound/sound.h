#pragma once

#include "engine/internals/sound/sound_core.h"

#include "engine/externals/rs/resource_inst.h"
#include "engine/externals/rs/typed/engine_resource.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

class SoundInst;

// A short sound decoded whole when it loads, played from memory.
class Sound : public EngineResource<Sound, SoundCore>
{
public:
    using EngineResource::EngineResource;

    SoundCore& getResourceCore() const { return *getCurrentCore(); }

    // An instance on the thread whose volume group it joins.
    std::unique_ptr<SoundInst> createInst(SoundThread& thread);
};

// A user's handle on a sound: its playing instance, remade whenever the
// sound's content changes.
class SoundInst : public Rs::ResourceInst
{
public:
    SoundInst(SoundThread& thread, Sound& sound);
    ~SoundInst() override;

    SoundCoreInst& getCoreInst() const { return *coreInst_; }
    Sound& getSound() const { return *sound_; }

    void onResourceReloaded() override;

private:
    SoundThread& thread_;
    boost::intrusive_ptr<Sound> sound_;
    std::unique_ptr<SoundCoreInst> coreInst_;
};
