/*
 * Holds the running effects in a list and steps their fades, ends and callbacks once a frame.
 * playSfx() starts an effect on one of two threads and returns the id by which the other calls
 * find it for as long as it is in the list. An effect that runs out tells its callback; one that
 * completes a fade-out or is erased by stopSfx() does not. Finished effects leave the list in
 * update().
 */
#include "game/src/snd/sound_player.h"

#include "engine/internals/sound/sound.h"
#include "engine/internals/sound/sound_man.h"
#include "engine/internals/sound/sound_system.h"
#include "engine/internals/sound/sound_thread.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace
{
// Ids are never reused while the program runs.
int nextSfxId = 0;
}

SoundPlayer::SoundFx::SoundFx(const std::string& name, SoundThread& thread, bool looped, SoundFxCallback* callback,
                              bool manageCallback, float fadeInTime)
    : id_(nextSfxId++), name_(name), callbacks_(std::make_unique<CallbackSystem<SoundFxCallback>>())
{
    inst_ = SoundMan::instance()->loadResource(name)->createInst(thread);
    // Fade speed is volume per second: a fade of 2 seconds gives 0.5, so a frame of 0.1 adds 0.05.
    if (fadeInTime > 0.0f)
    {
        fadeVolume_ = 0.0f;
        fadeSpeed_ = 1.0f / fadeInTime;
    }
    if (callback)
    {
        // A looped effect never ends by itself.
        ORB_CHECK(!looped);
        callbacks_->addCallback(*callback, manageCallback);
    }
    SoundCoreInst& core = inst_->getCoreInst();
    core.setLooped(looped);
    core.play();
    // Written here even without a fade, as update() sets the volume only while one runs.
    core.setVolume(fadeVolume_);
}

SoundPlayer::SoundFx::~SoundFx() = default;

bool SoundPlayer::SoundFx::isPaused() const
{
    return inst_->getCoreInst().isPaused();
}

void SoundPlayer::SoundFx::pause()
{
    ORB_CHECK(!isPaused());
    inst_->getCoreInst().pause();
}

void SoundPlayer::SoundFx::resume()
{
    ORB_CHECK(isPaused());
    inst_->getCoreInst().play();
}

void SoundPlayer::SoundFx::fadeOut(float fadeTime)
{
    ORB_CHECK(fadeTime > 0.0f);
    // The speed is that of a full fade from 1 to 0, so an effect at volume 0.5 with a fadeTime of
    // 2 is silent after 1 second. The negative sign is also what isFadingOut() looks at.
    fadeSpeed_ = -1.0f / fadeTime;
}

void SoundPlayer::SoundFx::clearCallbacks()
{
    // Replaced rather than set to null, as update() uses the pointer without a check.
    callbacks_ = std::make_unique<CallbackSystem<SoundFxCallback>>();
}

void SoundPlayer::SoundFx::update(float dt)
{
    SoundCoreInst& core = inst_->getCoreInst();
    if (core.hasSource() && fadeSpeed_ != 0.0f)
    {
        fadeVolume_ = std::clamp(fadeVolume_ + dt * fadeSpeed_, 0.0f, 1.0f);
        core.setVolume(fadeVolume_);
        // Comparing floats for equality works here because clamp returns the limit itself.
        if (fadeSpeed_ > 0.0f && fadeVolume_ == 1.0f)
        {
            fadeSpeed_ = 0.0f;
        }
        else if (fadeSpeed_ < 0.0f && fadeVolume_ == 0.0f)
        {
            fadeSpeed_ = 0.0f;
            finished_ = true;
        }
    }
    // A paused effect does not count as ended, whether it has a source or not.
    if (finished_ || core.isPaused() || core.hasSource())
        return;
    // finished_ is still false during the callback, so isSfxPlaying() gives true for this id if
    // the effect is still in the list.
    callbacks_->processCallbacks(&SoundFxCallback::onSfxFinished, id_);
    finished_ = true;
}

SoundPlayer::SoundPlayer()
    : soundFxThread_(std::make_unique<SoundThread>()), soundEnvThread_(std::make_unique<SoundThread>())
{
}

SoundPlayer::~SoundPlayer()
{
    // The effects go before the threads on which their instances were created.
    effects_.clear();
    soundEnvThread_.reset();
    soundFxThread_.reset();
}

SoundThread& SoundPlayer::getSoundFxThread() const
{
    ORB_CHECK(soundFxThread_);
    return *soundFxThread_;
}

SoundThread& SoundPlayer::getSoundEnvThread() const
{
    ORB_CHECK(soundEnvThread_);
    return *soundEnvThread_;
}

int SoundPlayer::playSfx(const std::string& name, bool environment, bool looped, SoundFxCallback* callback,
                         bool manageCallback, float fadeInTime)
{
    SoundThread& thread = environment ? getSoundEnvThread() : getSoundFxThread();
    effects_.emplace_back(new SoundFx(name, thread, looped, callback, manageCallback, fadeInTime));
    return effects_.back()->getId();
}

SoundPlayer::SoundFx* SoundPlayer::find(int id) const
{
    for (const boost::intrusive_ptr<SoundFx>& fx : effects_)
        if (fx->getId() == id)
            return fx.get();
    return nullptr;
}

bool SoundPlayer::stopSfx(int id, float fadeTime)
{
    const auto it = std::find_if(effects_.begin(), effects_.end(),
                                 [id](const boost::intrusive_ptr<SoundFx>& fx) { return fx->getId() == id; });
    if (it == effects_.end())
        return false;
    // The first fade keeps its length: a second stop changes nothing, even one without a fade
    // time.
    if ((*it)->isFadingOut())
        return true;
    if (fadeTime > 0.0f)
        (*it)->fadeOut(fadeTime);
    else
        effects_.erase(it);
    return true;
}

void SoundPlayer::setSfxVolume(int id, float volume)
{
    // Goes straight to the core and leaves fadeVolume_ alone, so a running fade writes over it at
    // the next update.
    for (const boost::intrusive_ptr<SoundFx>& fx : effects_)
        if (fx->getId() == id)
            fx->getInst().getCoreInst().setVolume(volume);
}

bool SoundPlayer::pauseSfx(int id)
{
    for (const boost::intrusive_ptr<SoundFx>& fx : effects_)
    {
        if (fx->getId() == id && !fx->isPaused() && !fx->isFinished())
        {
            fx->pause();
            return true;
        }
    }
    return false;
}

bool SoundPlayer::resumeSfx(int id)
{
    for (const boost::intrusive_ptr<SoundFx>& fx : effects_)
    {
        if (fx->getId() == id && fx->isPaused() && !fx->isFinished())
        {
            fx->resume();
            return true;
        }
    }
    return false;
}

bool SoundPlayer::isSfxPlaying(int id) const
{
    // A paused effect still counts as playing.
    const SoundFx* fx = find(id);
    return fx && !fx->isFinished();
}

std::optional<std::string> SoundPlayer::getSfxName(int id) const
{
    const SoundFx* fx = find(id);
    if (!fx || fx->isFinished())
        return std::nullopt;
    return fx->getName();
}

std::vector<int> SoundPlayer::getSfxIds() const
{
    std::vector<int> ids;
    ids.reserve(effects_.size());
    for (const boost::intrusive_ptr<SoundFx>& fx : effects_)
        ids.push_back(fx->getId());
    return ids;
}

void SoundPlayer::clearSfxCallbacks(int id)
{
    if (SoundFx* fx = find(id))
        fx->clearCallbacks();
}

void SoundPlayer::update(float dt)
{
    SoundSystem::instance().update();
    for (std::size_t i = 0; i < effects_.size();)
    {
        // Held: a callback may stop effects, this one among them.
        const boost::intrusive_ptr<SoundFx> fx = effects_[i];
        fx->update(dt);
        const auto it = std::find(effects_.begin(), effects_.end(), fx);
        // When only this effect was removed, the next one has moved into slot i, so i stays.
        if (it == effects_.end())
            continue;
        // The callback may have removed effects before this one. With A, B, C and i at 1, if B's
        // callback stops A, B is found at 0 and erased there, and C, now at 0, comes next.
        i = std::size_t(it - effects_.begin());
        if (fx->isFinished())
            effects_.erase(it);
        else
            ++i;
    }
}
