#pragma once

#include "sound/sound_system.h"
#include "sound/sound_thread_timing.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class SoundStream;

// A volume group with a worker of its own that owns, feeds and fades the
// streams started on it. Other code keeps plain stream handles: the worker
// deletes streams that end, so each use of a handle goes through the thread,
// which checks and uses it in one step under its lock.
class SoundThread : public SoundThreadFriendSoundSystem
{
public:
    SoundThread();
    explicit SoundThread(std::unique_ptr<SoundThreadTiming> timing);
    ~SoundThread();
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;

    // The new stream's handle, or null when it cannot be opened.
    SoundStream* playSound(const char* name, bool looped, float fadeTime);
    // Ignores streams the thread does not hold.
    void stopSound(SoundStream* stream, float fadeTime);
    bool hasSound(SoundStream* stream);

    // Each does nothing and answers false when the stream is gone.
    bool setSoundVolume(SoundStream* stream, float volume);
    bool pauseSound(SoundStream* stream);
    bool unpauseSound(SoundStream* stream);

    void setVolume(float volume);
    void setMuted(bool muted);
    // Clamped to 0..1.
    float getVolume() const;
    // 0 while muted.
    float getGain() const;

    void wake();

private:
    struct Fade
    {
        std::unique_ptr<SoundStream> stream;
        float duration;
        float elapsed;
    };

    void threadFunc();
    // Under the lock; null when the thread does not hold the stream.
    SoundStream* findLocked(SoundStream* stream);
    int passLocked(float dt);

    std::mutex mutex_;
    std::list<std::unique_ptr<SoundStream>> playing_;
    std::list<Fade> fadingIn_;
    std::list<Fade> fadingOut_;
    std::atomic<float> volume_{1.0f};
    std::atomic<bool> muted_{false};
    std::atomic<bool> exitRequested_{false};
    std::unique_ptr<SoundThreadTiming> timing_;
    std::thread worker_;
};
