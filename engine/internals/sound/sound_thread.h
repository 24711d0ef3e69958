#pragma once

#include "engine/internals/sound/sound_stream_handle.h"
#include "engine/internals/sound/sound_system.h"
#include "engine/internals/sound/sound_thread_timing.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class SoundStream;

// A volume group with a worker of its own that owns, feeds and fades the
// streams started on it. Other code keeps stream handles: the worker deletes
// streams that end, so each use of a handle goes through the thread, which
// finds and uses the stream in one step under its lock.
class SoundThread : public SoundThreadFriendSoundSystem
{
public:
    SoundThread();
    explicit SoundThread(std::unique_ptr<SoundThreadTiming> timing);
    ~SoundThread();
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;

    // The new stream's handle, or null when it cannot be opened.
    SoundStreamHandle playSound(const char* name, bool looped, float fadeTime);
    // Ignores streams the thread does not hold.
    void stopSound(SoundStreamHandle handle, float fadeTime);
    bool hasSound(SoundStreamHandle handle);

    // Each does nothing and answers false when the stream is gone.
    bool setSoundVolume(SoundStreamHandle handle, float volume);
    bool pauseSound(SoundStreamHandle handle);
    bool unpauseSound(SoundStreamHandle handle);
    // Calls use(SoundStream&) under the lock; the stream must not leak out of it.
    template <class Use>
    bool useSound(SoundStreamHandle handle, Use&& use)
    {
        std::lock_guard lock(mutex_);
        SoundStream* held = findLocked(handle);
        if (held)
            use(*held);
        return held != nullptr;
    }

    void setVolume(float volume);
    void setMuted(bool muted);
    // Clamped to 0..1.
    float getVolume() const;
    // 0 while muted.
    float getGain() const;

    void wake();

private:
    struct Held
    {
        SoundStreamHandle handle;
        std::unique_ptr<SoundStream> stream;
    };
    struct Fade : Held
    {
        float duration;
        float elapsed;
    };

    void threadFunc();
    // Under the lock; null when the thread does not hold the stream.
    SoundStream* findLocked(SoundStreamHandle handle);
    int passLocked(float dt);

    std::mutex mutex_;
    std::list<Held> playing_;
    std::list<Fade> fadingIn_;
    std::list<Fade> fadingOut_;
    std::atomic<float> volume_{1.0f};
    std::atomic<bool> muted_{false};
    std::atomic<bool> exitRequested_{false};
    std::unique_ptr<SoundThreadTiming> timing_;
    std::thread worker_;
};
