#include "engine/internals/sound/tests/machine_load.h"
#include "engine/internals/sound/tests/wave_recording.h"

#include "game/src/snd/music_player.h"

#include <boost/intrusive_ptr.hpp>

namespace
{
using MusicPlayerWaveTest = WaveOutputTest;

// A place's music loop that follows itself without a pause: rounds must meet
// with no silence between them, whatever else the machine is doing. The
// player's frames run on the recording's clock.
TEST_F(MusicPlayerWaveTest, ALoopThatFollowsItselfPlaysOnWithoutAGapOnABusyMachine)
{
    // The game's music: short mono loops at 22,050 Hz; 110 whole periods.
    write("/music/loop.ogg", OggTestClips::toneFile(110, 1.0, 1, 22050, 0.5));
    write("/music/loop.playlist", R"(<playlist><track src="loop.ogg"/></playlist>)");
    std::size_t start = 0, stop = 0;
    {
        MachineLoad load;
        SoundThread thread;
        boost::intrusive_ptr<MusicPlayer> music = new MusicPlayer(thread, 0.0f);
        music->setPlaylist(MusicPlaylist::create("/music/loop.playlist"));
        std::int64_t last = mixedMicroseconds();
        const auto frame = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            const std::int64_t now = mixedMicroseconds();
            music->update(float(now - last) / 1e6f);
            last = now;
        };
        while (!music->getPlayingTrack() || !music->getPlayingTrack()->soundStream_)
            frame();
        waitUntilStarted(thread, music->getPlayingTrack()->soundStream_);
        start = mixedSamples();
        // Four rounds and a half.
        while (mixedSamples() < start + std::size_t(4.5 * 44100))
            frame();
        stop = mixedSamples();
    }
    expectSoundWithoutGap(finish(), start, stop);
}
}
