#include "sound/sound_thread.h"

#include "sound/sound_stream.h"

#include <algorithm>

namespace
{
constexpr int fadeSleepMilliseconds = 20;
constexpr int idleSleepMilliseconds = 2000;
}

SoundThread::SoundThread() : SoundThread(std::make_unique<WakeableSleep>()) {}

SoundThread::SoundThread(std::unique_ptr<SoundThreadTiming> timing) : timing_(std::move(timing))
{
    worker_ = std::thread(&SoundThread::threadFunc, this);
}

SoundThread::~SoundThread()
{
    exitRequested_ = true;
    timing_->wake();
    worker_.join();
    std::lock_guard lock(mutex_);
    playing_.clear();
    fadingIn_.clear();
    fadingOut_.clear();
}

SoundStream* SoundThread::playSound(const char* name, bool looped, float fadeTime)
{
    std::unique_ptr<SoundStream> stream = SoundSystem::instance().createStream(name, looped);
    if (!stream)
        return nullptr;
    SoundStream* handle = stream.get();
    {
        std::lock_guard lock(mutex_);
        if (fadeTime > 0.0f)
            fadingIn_.push_back(Fade{std::move(stream), fadeTime, 0.0f});
        else
            playing_.push_back(std::move(stream));
    }
    wake();
    return handle;
}

void SoundThread::stopSound(SoundStream* stream, float fadeTime)
{
    bool fadeStarted = false;
    {
        std::lock_guard lock(mutex_);
        const auto samePlaying = [stream](const std::unique_ptr<SoundStream>& s) { return s.get() == stream; };
        const auto sameFade = [stream](const Fade& fade) { return fade.stream.get() == stream; };
        if (auto it = std::find_if(playing_.begin(), playing_.end(), samePlaying); it != playing_.end())
        {
            if (fadeTime > 0.0f)
            {
                fadingOut_.push_back(Fade{std::move(*it), fadeTime, 0.0f});
                fadeStarted = true;
            }
            playing_.erase(it);
        }
        else if (auto in = std::find_if(fadingIn_.begin(), fadingIn_.end(), sameFade); in != fadingIn_.end())
        {
            if (fadeTime > 0.0f)
            {
                // The fade-out starts at the level the fade-in had reached.
                const float level = std::min(in->elapsed / in->duration, 1.0f);
                fadingOut_.push_back(Fade{std::move(in->stream), fadeTime, fadeTime * (1.0f - level)});
                fadeStarted = true;
            }
            fadingIn_.erase(in);
        }
        else if (auto out = std::find_if(fadingOut_.begin(), fadingOut_.end(), sameFade); out != fadingOut_.end())
        {
            if (fadeTime > 0.0f)
            {
                out->elapsed = fadeTime * out->elapsed / out->duration;
                out->duration = fadeTime;
            }
            else
            {
                fadingOut_.erase(out);
            }
        }
    }
    if (fadeStarted)
        wake();
}

SoundStream* SoundThread::findLocked(SoundStream* stream)
{
    if (!stream)
        return nullptr;
    for (const std::unique_ptr<SoundStream>& playing : playing_)
        if (playing.get() == stream)
            return stream;
    for (const std::list<Fade>* fades : {&fadingIn_, &fadingOut_})
        for (const Fade& fade : *fades)
            if (fade.stream.get() == stream)
                return stream;
    return nullptr;
}

bool SoundThread::hasSound(SoundStream* stream)
{
    std::lock_guard lock(mutex_);
    return findLocked(stream) != nullptr;
}

bool SoundThread::setSoundVolume(SoundStream* stream, float volume)
{
    std::lock_guard lock(mutex_);
    if (SoundStream* held = findLocked(stream))
    {
        held->setVolume(volume);
        return true;
    }
    return false;
}

bool SoundThread::pauseSound(SoundStream* stream)
{
    std::lock_guard lock(mutex_);
    if (SoundStream* held = findLocked(stream))
    {
        held->pause();
        return true;
    }
    return false;
}

bool SoundThread::unpauseSound(SoundStream* stream)
{
    std::lock_guard lock(mutex_);
    if (SoundStream* held = findLocked(stream))
    {
        held->unpause();
        return true;
    }
    return false;
}

void SoundThread::setVolume(float volume)
{
    volume_ = volume;
    wake();
}

void SoundThread::setMuted(bool muted)
{
    muted_ = muted;
    wake();
}

float SoundThread::getVolume() const
{
    return std::clamp(volume_.load(), 0.0f, 1.0f);
}

float SoundThread::getGain() const
{
    return muted_ ? 0.0f : getVolume();
}

void SoundThread::wake()
{
    timing_->wake();
}

int SoundThread::passLocked(float dt)
{
    const float gain = getGain();
    for (auto it = playing_.begin(); it != playing_.end();)
        it = (*it)->update(gain) ? std::next(it) : playing_.erase(it);

    for (auto it = fadingIn_.begin(); it != fadingIn_.end();)
    {
        if (it->stream->isPaused())
        {
            ++it;
            continue;
        }
        it->elapsed += dt;
        const float level = std::min(it->elapsed / it->duration, 1.0f);
        if (!it->stream->update(gain * level))
        {
            it = fadingIn_.erase(it);
        }
        else if (it->elapsed >= it->duration)
        {
            playing_.push_back(std::move(it->stream));
            it = fadingIn_.erase(it);
        }
        else
        {
            ++it;
        }
    }

    for (auto it = fadingOut_.begin(); it != fadingOut_.end();)
    {
        if (it->stream->isPaused())
        {
            ++it;
            continue;
        }
        it->elapsed += dt;
        const float level = 1.0f - std::min(it->elapsed / it->duration, 1.0f);
        const bool goesOn = it->stream->update(gain * level);
        it = goesOn && it->elapsed < it->duration ? std::next(it) : fadingOut_.erase(it);
    }

    if (!fadingIn_.empty() || !fadingOut_.empty())
        return fadeSleepMilliseconds;
    return idleSleepMilliseconds / (int(playing_.size()) + 1);
}

void SoundThread::threadFunc()
{
    std::int64_t last = timing_->nowMicroseconds();
    while (!exitRequested_)
    {
        const std::int64_t now = timing_->nowMicroseconds();
        const float dt = float(now - last) / 1000000.0f;
        last = now;
        int wait;
        {
            std::lock_guard lock(mutex_);
            wait = passLocked(dt);
        }
        timing_->sleepFor(wait);
    }
}
