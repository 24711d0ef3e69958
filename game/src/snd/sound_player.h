#pragma once

#include "game/src/snd/sound_fx_callback.h"

#include "engine/internals/callback/callback.h"
#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SoundInst;
class SoundThread;

// The game's front end for short sounds: effects and environment sounds by
// id, with fades, pauses and a callback when an effect ends by itself.
// A finish callback may stop effects or clear their callbacks, its own among
// them: the callback list stops its walk when it is cleared, and update holds
// each effect while it runs. Main thread only.
class SoundPlayer
{
public:
    // One playing effect.
    class SoundFx : public virtual IntrusivePtrBase
    {
    public:
        SoundFx(const std::string& name, SoundThread& thread, bool looped, SoundFxCallback* callback,
                bool manageCallback, float fadeInTime);
        ~SoundFx() override;
        SoundFx(const SoundFx&) = delete;
        SoundFx& operator=(const SoundFx&) = delete;

        void update(float dt);
        void pause();
        void resume();
        void fadeOut(float fadeTime);
        void clearCallbacks();

        int getId() const { return id_; }
        const std::string& getName() const { return name_; }
        bool isFinished() const { return finished_; }
        bool isPaused() const;
        bool isFadingOut() const { return fadeSpeed_ < 0.0f; }
        float getFadeVolume() const { return fadeVolume_; }
        SoundInst& getInst() const { return *inst_; }

    private:
        const int id_;
        const std::string name_;
        std::unique_ptr<SoundInst> inst_;
        std::unique_ptr<CallbackSystem<SoundFxCallback>> callbacks_;
        bool finished_ = false;
        float fadeVolume_ = 1.0f;
        float fadeSpeed_ = 0.0f;
    };

    SoundPlayer();
    virtual ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    SoundThread& getSoundFxThread() const;
    SoundThread& getSoundEnvThread() const;

    int playSfx(const std::string& name, bool environment = false, bool looped = false,
                SoundFxCallback* callback = nullptr, bool manageCallback = false, float fadeInTime = 0.0f);
    bool stopSfx(int id, float fadeTime = 0.0f);
    void setSfxVolume(int id, float volume);
    bool pauseSfx(int id);
    bool resumeSfx(int id);
    bool isSfxPlaying(int id) const;
    std::optional<std::string> getSfxName(int id) const;
    void clearSfxCallbacks(int id);

    // Once a frame.
    void update(float dt);

    std::size_t getSfxCount() const { return effects_.size(); }
    // The effects held, oldest first.
    std::vector<int> getSfxIds() const;

private:
    SoundFx* find(int id) const;

    std::unique_ptr<SoundThread> soundFxThread_;
    std::unique_ptr<SoundThread> soundEnvThread_;
    std::vector<boost::intrusive_ptr<SoundFx>> effects_;
};
