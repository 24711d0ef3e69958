/*
 * Runs a worker that repeatedly updates the streams and sleeps for as long as they allow. A stream
 * sits in one of three lists: playing, fading in or fading out. Callers start, stop and adjust
 * streams through handles, and the same mutex guards the lists against the worker's pass. A change
 * that should be heard soon also wakes the worker.
 */
#include "engine/internals/sound/sound_thread.h"

#include "engine/internals/sound/sound_stream.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int fadeSleepMilliseconds = 20;
constexpr int idleSleepMilliseconds = 2000;
// A stream that needs an update soon is seen a little after it is due, once
// the mixer has surely moved on; never sooner than this, so a mixer that runs
// late is waited for without spinning.
constexpr int dueMarginMilliseconds = 10;

int millisecondsUntilNeeded(const SoundStream& stream)
{
    const float seconds = stream.secondsUntilNeeded();
    // Written as a negation so that NaN, like infinity, ends up at the idle time. 0.5 seconds
    // gives 500 + 10 = 510 milliseconds.
    if (!(seconds * 1000.0f < float(idleSleepMilliseconds)))
        return idleSleepMilliseconds;
    return int(std::ceil(seconds * 1000.0f)) + dueMarginMilliseconds;
}

// Shared by every thread: a handle never names a stream of another thread either.
std::atomic<std::uint64_t> lastGeneration{0};
}

SoundThread::SoundThread() : SoundThread(std::make_unique<WakeableSleep>()) {}

SoundThread::SoundThread(std::unique_ptr<SoundThreadTiming> timing) : timing_(std::move(timing))
{
    // Started in the body, when all members are constructed, because the worker uses them at once.
    worker_ = std::thread(&SoundThread::threadFunc, this);
}

SoundThread::~SoundThread()
{
    // The flag is set before the wake, so the woken worker finds it. The lists are cleared after
    // the join, when no pass can be using the streams.
    exitRequested_ = true;
    timing_->wake();
    worker_.join();
    std::lock_guard lock(mutex_);
    playing_.clear();
    fadingIn_.clear();
    fadingOut_.clear();
}

SoundStreamHandle SoundThread::playSound(const char* name, bool looped, float fadeTime)
{
    // Opened before the lock is taken, so the worker's passes are not held up meanwhile.
    std::unique_ptr<SoundStream> stream = SoundSystem::instance().createStream(name, looped);
    if (!stream)
        return nullptr;
    // Counting up before use makes the first number 1, as 0 stands for no stream.
    const SoundStreamHandle handle(++lastGeneration);
    {
        std::lock_guard lock(mutex_);
        if (fadeTime > 0.0f)
            fadingIn_.push_back(Fade{{handle, std::move(stream)}, fadeTime, 0.0f});
        else
            playing_.push_back(Held{handle, std::move(stream)});
    }
    wake();
    return handle;
}

void SoundThread::stopSound(SoundStreamHandle handle, float fadeTime)
{
    if (!handle)
        return;
    bool fadeStarted = false;
    {
        std::lock_guard lock(mutex_);
        const auto same = [handle](const Held& held) { return held.handle == handle; };
        if (auto it = std::find_if(playing_.begin(), playing_.end(), same); it != playing_.end())
        {
            if (fadeTime > 0.0f)
            {
                // The move empties the entry, which is erased right below. Without a fade time the
                // erase itself destroys the stream and ends it.
                fadingOut_.push_back(Fade{std::move(*it), fadeTime, 0.0f});
                fadeStarted = true;
            }
            playing_.erase(it);
        }
        else if (auto in = std::find_if(fadingIn_.begin(), fadingIn_.end(), same); in != fadingIn_.end())
        {
            if (fadeTime > 0.0f)
            {
                // The fade-out starts at the level the fade-in had reached.
                const float level = std::min(in->elapsed / in->duration, 1.0f);
                // Stopped at level 0.25 with a fade time of 2, it starts at 1.5 elapsed, which the
                // fade-out turns into 1 - 0.75 = 0.25, so there is no jump.
                fadingOut_.push_back(Fade{std::move(static_cast<Held&>(*in)), fadeTime, fadeTime * (1.0f - level)});
                fadeStarted = true;
            }
            fadingIn_.erase(in);
        }
        else if (auto out = std::find_if(fadingOut_.begin(), fadingOut_.end(), same); out != fadingOut_.end())
        {
            if (fadeTime > 0.0f)
            {
                // Keeps the share already faded: 3 of 4 seconds becomes 1.5 of 2. This must come
                // before the old duration is overwritten.
                out->elapsed = fadeTime * out->elapsed / out->duration;
                out->duration = fadeTime;
            }
            else
            {
                fadingOut_.erase(out);
            }
        }
    }
    // A fade already under way needs no wake, since passes are then 20 milliseconds apart.
    if (fadeStarted)
        wake();
}

// The caller must hold the mutex, and may use the pointer only while holding it, because a pass
// can destroy the stream.
SoundStream* SoundThread::findLocked(SoundStreamHandle handle)
{
    if (!handle)
        return nullptr;
    for (const Held& held : playing_)
        if (held.handle == handle)
            return held.stream.get();
    for (const std::list<Fade>* fades : {&fadingIn_, &fadingOut_})
        for (const Fade& fade : *fades)
            if (fade.handle == handle)
                return fade.stream.get();
    return nullptr;
}

bool SoundThread::hasSound(SoundStreamHandle handle)
{
    // The empty action leaves just the answer whether the stream is still held.
    return useSound(handle, [](SoundStream&) {});
}

bool SoundThread::setSoundVolume(SoundStreamHandle handle, float volume)
{
    return useSound(handle, [volume](SoundStream& stream) { stream.setVolume(volume); });
}

bool SoundThread::pauseSound(SoundStreamHandle handle)
{
    return useSound(handle, [](SoundStream& stream) { stream.pause(); });
}

bool SoundThread::unpauseSound(SoundStreamHandle handle)
{
    return useSound(handle, [](SoundStream& stream) { stream.unpause(); });
}

void SoundThread::setVolume(float volume)
{
    // Stored as given; getVolume() clamps it on reading.
    volume_ = volume;
    wake();
}

void SoundThread::setMuted(bool muted)
{
    // The volume is left alone, so unmuting brings it back.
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
    // Read once, so all streams in this pass get the same gain.
    const float gain = getGain();
    // Erasing an entry destroys its finished stream.
    for (auto it = playing_.begin(); it != playing_.end();)
        it = it->stream->update(gain) ? std::next(it) : playing_.erase(it);

    for (auto it = fadingIn_.begin(); it != fadingIn_.end();)
    {
        // A paused stream gets no update and its fade stands still, to go on from the same level
        // later.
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
            // Only the handle and stream move on; the fade's times are dropped. The playing list
            // has been passed already, so the stream is not updated twice in this pass.
            playing_.push_back(std::move(static_cast<Held&>(*it)));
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
        // When the time is up the stream has just been updated at level 0, so it is silent before
        // it is destroyed.
        it = goesOn && it->elapsed < it->duration ? std::next(it) : fadingOut_.erase(it);
    }

    // Frequent passes keep the steps of a fade small.
    if (!fadingIn_.empty() || !fadingOut_.empty())
        return fadeSleepMilliseconds;
    // More streams mean a shorter longest wait: 2000 milliseconds with none, 500 with three. A
    // stream that needs data sooner shortens it further.
    int wait = idleSleepMilliseconds / (int(playing_.size()) + 1);
    for (const Held& held : playing_)
        wait = std::min(wait, millisecondsUntilNeeded(*held.stream));
    return wait;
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
            // Held for the pass alone and released before the sleep, so callers are not blocked
            // while the worker waits.
            std::lock_guard lock(mutex_);
            wait = passLocked(dt);
        }
        timing_->sleepFor(wait);
    }
}
