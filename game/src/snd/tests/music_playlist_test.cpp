/*
 * Checks how playlists are read from XML and how the next track is picked. Tests write a list to
 * one fixed path through load(), then ask the playlist for its tracks, their followers and the
 * next track. Tests that need a known pick install a number source in Random15 and put an empty
 * one back at the end, because that source is shared beyond the fixture. Error handling is read
 * from the log.
 */
#include "engine/internals/sound/tests/sound_test_world.h"

#include "game/src/snd/music_playlist.h"

#include "engine/internals/math/random15.h"
#include "engine/externals/rs/resource_update_notifier.h"

namespace
{
class MusicPlaylistTest : public SoundWorld
{
protected:
    // gtest runs the constructor before SetUp(), so the flag is already in place when set-up code
    // runs.
    MusicPlaylistTest() { startSystem_ = false; }

    // Calls write to the same path, and a relative src is resolved against that file's folder:
    // "a.ogg" becomes "/music/place/a.ogg".
    boost::intrusive_ptr<MusicPlaylist> load(const std::string& xml)
    {
        write("/music/place/list.xml", xml);
        return MusicPlaylist::create("/music/place/list.xml");
    }

    // Whether an error message starts with the text: class names come first, as written.
    bool errorStartsWith(const std::string& text)
    {
        // Searching backwards from position 0 can only match at position 0, so this is a prefix
        // test that doesn't scan the whole message.
        for (const std::string& message : log().messagesAtLevel(3))
            if (message.rfind(text, 0) == 0)
                return true;
        return false;
    }

    static std::vector<std::uint32_t> ids(const MusicPlaylist& playlist)
    {
        // The ids come in the order of getTracks(), which rises by id and not by place in the
        // file: tracks written as 5, 1 are listed as 1, 5.
        std::vector<std::uint32_t> result;
        for (const auto& [id, track] : playlist.getTracks())
            result.push_back(id);
        return result;
    }
};

TEST_F(MusicPlaylistTest, TracksReadTheirAttributesAndPaths)
{
    // The second track sets only src, to show the defaults: no silence, and every track as a
    // follower. The note has a src too, but only track elements count and take up ids.
    const auto playlist = load(R"(<playlist>
        <track src="a.ogg" silence_before="1.5" silence_after="2" fade_in_time="0.25" next="1"/>
        <track src="/other/b.ogg"/>
        <note src="ignored.ogg"/>
    </playlist>)");
    ASSERT_EQ(ids(*playlist), (std::vector<std::uint32_t>{0, 1}));
    const MusicPlaylist::Track& a = *playlist->getTrack(0);
    EXPECT_EQ(a.path, "/music/place/a.ogg");
    EXPECT_FLOAT_EQ(a.silenceBefore, 1.5f);
    EXPECT_FLOAT_EQ(a.silenceAfter, 2.0f);
    EXPECT_FLOAT_EQ(a.fadeInTime, 0.25f);
    EXPECT_EQ(a.next, (std::vector<std::uint32_t>{1}));
    const MusicPlaylist::Track& b = *playlist->getTrack(1);
    EXPECT_EQ(b.path, "/other/b.ogg");
    EXPECT_EQ(b.silenceBefore, 0.0f);
    EXPECT_EQ(b.next, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(playlist->findTrackBySrc(b), 1u);
}

TEST_F(MusicPlaylistTest, OnlyATrackThatFollowsItselfWithoutPausesRepeatsWithoutOne)
{
    const struct
    {
        // A track without next may be followed by any track, so it repeats for certain only when
        // it is alone in the list, as in the first row. With next="0;1" the pick may fall on the
        // other track, so even a track that names itself doesn't count.
        const char* tracks;
        bool repeats;
    } cases[] = {
        {R"(<track src="a.ogg"/>)", true},
        {R"(<track src="a.ogg" next="0"/><track src="b.ogg"/>)", true},
        {R"(<track src="a.ogg" silence_before="1"/>)", false},
        {R"(<track src="a.ogg" silence_after="0.5"/>)", false},
        {R"(<track src="a.ogg" next="0;1"/><track src="b.ogg"/>)", false},
        {R"(<track src="a.ogg" next="1"/><track src="b.ogg"/>)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load(std::string("<playlist>") + c.tracks + "</playlist>")->repeatsWithoutPause(0), c.repeats)
            << c.tracks;
    // An id that no track has gives false.
    EXPECT_FALSE(load(R"(<playlist><track src="a.ogg"/></playlist>)")->repeatsWithoutPause(7));
}

TEST_F(MusicPlaylistTest, IdsDefaultToThePositionAmongTracks)
{
    EXPECT_EQ(ids(*load(R"(<playlist><track src="a"/><track src="b"/><track src="c"/></playlist>)")),
              (std::vector<std::uint32_t>{0, 1, 2}));
    // The second track gets its position, 1, and not the number after the 5 before it.
    EXPECT_EQ(ids(*load(R"(<playlist><track id="5" src="a"/><track src="b"/></playlist>)")),
              (std::vector<std::uint32_t>{1, 5}));
}

TEST_F(MusicPlaylistTest, NextListsSplitAtSemicolonsAndSpaces)
{
    // The doubled semicolon leaves an empty piece, which must be dropped and not turned into a
    // follower.
    for (const char* next : {"2; 3", "2;3", "2 3", "2;;3"})
    {
        const auto playlist = load(std::string(R"(<playlist><track src="a" next=")") + next +
                                   R"("/><track id="2" src="b"/><track id="3" src="c"/></playlist>)");
        EXPECT_EQ(playlist->getTrack(0)->next, (std::vector<std::uint32_t>{2, 3})) << next;
    }
}

TEST_F(MusicPlaylistTest, AnyFollowsWithEveryTrackInDocumentOrder)
{
    // The document order 7, 3, 5 differs from the id order 3, 5, 7, so the test can tell which of
    // the two is used.
    const auto playlist =
        load(R"(<playlist><track id="7" src="a"/><track id="3" src="b" next="5"/><track id="5" src="c"/></playlist>)");
    EXPECT_EQ(playlist->getTrack(7)->next, (std::vector<std::uint32_t>{7, 3, 5}));
    // With no current track, or an unknown one such as 42, the lowest id comes first, although 7
    // stands first in the document.
    EXPECT_EQ(playlist->getNextTrack(std::nullopt), 3u);
    EXPECT_EQ(playlist->getNextTrack(42u), 3u);

    // One value for each of the three picks below. The source calls front() without a check, so a
    // pick must not draw more than once.
    std::vector<int> draws{4, 5, 6};
    Random15::setSource([&draws] {
        const int value = draws.front();
        draws.erase(draws.begin());
        return value;
    });
    EXPECT_EQ(playlist->getNextTrack(7u), 3u); // 4 % 3
    EXPECT_EQ(playlist->getNextTrack(7u), 5u); // 5 % 3
    EXPECT_EQ(playlist->getNextTrack(7u), 7u); // 6 % 3
    // The source holds a reference to the local draws, so it must be removed before that vector
    // goes out of scope.
    Random15::setSource({});
}

// A follower naming no track would leave a player without path or silence.
TEST_F(MusicPlaylistTest, FollowersWithoutATrackAreSkipped)
{
    // Emptied here so that the message found below can only come from this load.
    log().clear();
    const auto playlist = load(R"(<playlist><track src="a" next="9 1"/><track src="b" next="8"/></playlist>)");
    EXPECT_EQ(playlist->getTrack(0)->next, (std::vector<std::uint32_t>{1}));
    // A next list that names only unknown tracks stays empty. It doesn't fall back to every track,
    // so nothing follows track 1.
    EXPECT_TRUE(playlist->getTrack(1)->next.empty());
    EXPECT_EQ(playlist->getNextTrack(0u), 1u);
    EXPECT_EQ(playlist->getNextTrack(1u), std::nullopt);
    EXPECT_TRUE(errorStartsWith("MusicPlaylist: track 0 is followed by unknown track 9"));
}

// A track that could not be played is never chosen again, neither as a
// follower nor as the first, until its file changes.
TEST_F(MusicPlaylistTest, ATrackLeftOutComesBackWhenItsFileChanges)
{
    // Ids 3 and 7 share one file, which shows below what goes by id and what goes by file.
    const auto playlist = load(R"(<playlist><track id="3" src="bad.ogg"/><track id="5" src="fine.ogg"/>)"
                               R"(<track id="7" src="bad.ogg"/></playlist>)");
    // Drawing 0 each time makes the pick the first follower that is still allowed.
    Random15::setSource([] { return 0; });
    playlist->leaveOut(3);
    EXPECT_EQ(playlist->getNextTrack(std::nullopt), 5u);
    EXPECT_EQ(playlist->getNextTrack(5u), 5u);
    playlist->leaveOut(5);
    EXPECT_EQ(playlist->getNextTrack(std::nullopt), 7u) << "the same file under another id was not refused";
    playlist->leaveOut(7);
    EXPECT_EQ(playlist->getNextTrack(std::nullopt), std::nullopt);
    EXPECT_EQ(playlist->getNextTrack(5u), std::nullopt);

    // The changed file is named with backslashes, capitals and no leading slash, and must still
    // match "/music/place/bad.ogg". Both ids that use the file come back, while 5 stays left out.
    Rs::ResourceUpdateNotifier::instance().notifyChanged("music\\Place\\Bad.ogg");
    EXPECT_FALSE(playlist->isLeftOut(3));
    EXPECT_TRUE(playlist->isLeftOut(5));
    EXPECT_FALSE(playlist->isLeftOut(7));
    EXPECT_EQ(playlist->getNextTrack(5u), 3u);
    Random15::setSource({});
}

TEST_F(MusicPlaylistTest, BrokenFilesGiveAnEmptyPlaylist)
{
    // The text in line may stand anywhere in the log; errorStart, where given, must also begin an
    // error message.
    struct Case
    {
        const char* xml; // null: no file
        const char* line;
        const char* errorStart = nullptr; // of some error message
    };
    const Case cases[] = {
        {nullptr, "could not open file"},
        {"<playlist><track src='a'>", "could not parse file"},
        {"<!-- nothing but a comment -->", "XML has no root element"},
        {"<songs><track src='a'/></songs>", ": TiXmlExt::ElementException caught"},
        {"<playlist><track id='1' src='a'/><track id='1' src='b'/></playlist>", "duplicate track id 1",
         "MusicPlaylist: duplicate track id 1"},
        {"<playlist><track id='1'/></playlist>", "absent attribute"},
    };
    for (const Case& c : cases)
    {
        log().clear();
        // A null xml can't go through load(), since building a std::string from null is undefined.
        // That row opens a path that the test never writes.
        boost::intrusive_ptr<MusicPlaylist> playlist = c.xml ? load(c.xml) : MusicPlaylist::create("/music/none.xml");
        // This one is an ASSERT because the lines after it dereference the pointer. A failed load
        // still gives a playlist object, only one without tracks.
        ASSERT_NE(playlist, nullptr);
        EXPECT_TRUE(playlist->getTracks().empty()) << c.line;
        EXPECT_TRUE(log().contains(c.line)) << c.line;
        if (c.errorStart)
        {
            EXPECT_TRUE(errorStartsWith(c.errorStart)) << c.errorStart;
        }
        EXPECT_EQ(playlist->getNextTrack(std::nullopt), std::nullopt);
    }
}
}
