/*
 * Loads a playlist from XML into a map of tracks by id and draws which track follows another. The
 * constructor throws on bad input, and create() turns that into an empty playlist. getNextTrack()
 * draws among the followers that survived loading and are not in leftOut_. leaveOut() adds to that
 * set and subscribes to the track's file; resourceChanged() takes the tracks of a changed file out
 * again, so that they can be drawn once more.
 */
#include "game/src/snd/music_playlist.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/externals/rs/resource_update_notifier.h"
#include "engine/externals/rs/typed/resource_name.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>
#include <boost/tokenizer.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace
{
std::function<int()> pickSource;

// Leading decimal digits, 0 without any.
std::uint32_t leadingNumber(const std::string& text)
{
    std::uint32_t value = 0;
    for (char c : text)
    {
        // The cast is needed because isdigit is undefined for negative char values other than EOF.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        // Unsigned, so a number too big for 32 bits wraps round: 4294967297 ends as 1.
        value = value * 10 + std::uint32_t(c - '0');
    }
    return value;
}
}

boost::intrusive_ptr<MusicPlaylist> MusicPlaylist::create(const std::string& fileName)
{
    try
    {
        const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(fileName.c_str());
        // The throws in this block land in the handlers below, which log and fall through to the
        // empty playlist.
        if (!text)
        {
            ORB_LOG_ERROR("MusicPlaylist::create(): could not open file \"%s\"", fileName.c_str());
            throw std::runtime_error("could not open file");
        }
        TiXmlDocument document;
        if (!TiXmlExt::parseDocument(document, text.get()))
        {
            ORB_LOG_ERROR("MusicPlaylist::create(): could not parse file \"%s\": %s", fileName.c_str(),
                          document.ErrorDesc());
            throw std::runtime_error(document.ErrorDesc());
        }
        const TiXmlElement* root = document.RootElement();
        if (!root)
            throw std::runtime_error("XML has no root element");
        // If the constructor throws, new frees the memory again, so a half-read playlist never
        // gets out.
        return new MusicPlaylist(root, fileName);
    }
    catch (const TiXmlExt::Exception& exception)
    {
        ORB_LOG_ERROR("MusicPlaylist::create(): could not parse file \"%s\": %s caught", fileName.c_str(),
                      boost::core::demangle(typeid(exception).name()).c_str());
    }
    catch (const std::exception& exception)
    {
        ORB_LOG_ERROR("MusicPlaylist::create(): failed to load playlist from file \"%s\": %s caught (%s)",
                      fileName.c_str(), boost::core::demangle(typeid(exception).name()).c_str(), exception.what());
    }
    return new MusicPlaylist();
}

MusicPlaylist::MusicPlaylist(const TiXmlElement* root, const std::string& fileName) : fileName_(fileName)
{
    if (root->ValueStr() != "playlist")
        throw TiXmlExt::ElementException(root->ValueStr(), "playlist");

    std::uint32_t position = 0;
    std::vector<std::uint32_t> seen;
    std::vector<std::uint32_t> followedByAny;
    for (const TiXmlElement* element = root->FirstChildElement("track"); element;
         element = element->NextSiblingElement("track"))
    {
        // The default counts the tracks before this one, those with an id of their own included: a
        // first track with id 1 and a second without any both get 1, which fails as a duplicate.
        const std::uint32_t id = TiXmlExt::readAttr<unsigned int>(element, "id", position);
        ++position;
        if (std::find(seen.begin(), seen.end(), id) != seen.end())
        {
            ORB_LOG_ERROR("%s: duplicate track id %d", boost::core::demangle(typeid(*this).name()).c_str(), int(id));
            throw TiXmlExt::AttributeException(TiXmlExt::getElementPath(element), "id");
        }
        seen.push_back(id);

        Track track;
        track.path =
            makeAbsoluteResourcePath(TiXmlExt::readAttrChecked<std::string>(element, "src").c_str(), fileName_);
        track.silenceBefore = TiXmlExt::readAttr<float>(element, "silence_before", 0.0f);
        track.silenceAfter = TiXmlExt::readAttr<float>(element, "silence_after", 0.0f);
        track.fadeInTime = TiXmlExt::readAttr<float>(element, "fade_in_time", 0.0f);
        const std::string next = TiXmlExt::readAttr<std::string>(element, "next", "any");
        if (next == "any")
        {
            followedByAny.push_back(id);
        }
        else
        {
            const boost::char_separator<char> separators("; ");
            // Empty pieces are dropped, so "7; 1" gives 7 and 1, and an empty attribute gives no
            // follower: nothing is drawn after such a track.
            for (const std::string& piece : boost::tokenizer<boost::char_separator<char>>(next, separators))
                track.next.push_back(leadingNumber(piece));
        }
        tracks_.emplace(id, std::move(track));
    }
    // Done after the loop, when seen holds each id, so that such a track can also be followed by
    // later ones and by itself. A lone track thus gets itself as its one follower, and loops if it
    // has no silences.
    for (std::uint32_t id : followedByAny)
        tracks_[id].next = seen;

    // A follower that names no track could never be played: leave it out.
    for (auto& [id, track] : tracks_)
    {
        std::vector<std::uint32_t>& next = track.next;
        for (auto it = next.begin(); it != next.end();)
        {
            if (tracks_.count(*it))
            {
                ++it;
                continue;
            }
            ORB_LOG_ERROR("%s: track %d is followed by unknown track %d in \"%s\"",
                          boost::core::demangle(typeid(*this).name()).c_str(), int(id), int(*it), fileName_.c_str());
            it = next.erase(it);
        }
    }
}

const MusicPlaylist::Track* MusicPlaylist::getTrack(std::uint32_t id) const
{
    const auto it = tracks_.find(id);
    return it == tracks_.end() ? nullptr : &it->second;
}

std::optional<std::uint32_t> MusicPlaylist::findTrackBySrc(const Track& track) const
{
    for (const auto& [id, candidate] : tracks_)
        if (candidate.path == track.path)
            return id;
    return std::nullopt;
}

bool MusicPlaylist::repeatsWithoutPause(std::uint32_t id) const
{
    const Track* track = getTrack(id);
    // The braces build a list with id as its one element; parentheses would build id zeros. A list
    // that names the track twice does not match.
    return track && track->next == std::vector<std::uint32_t>{id} && track->silenceBefore <= 0.0f &&
           track->silenceAfter <= 0.0f;
}

std::optional<std::uint32_t> MusicPlaylist::getNextTrack(std::optional<std::uint32_t> current) const
{
    const auto playable = [this](std::uint32_t id) { return !isLeftOut(id); };
    if (current)
    {
        if (const Track* track = getTrack(*current))
        {
            // Repeated followers count each time: with "1 1 2" the picks 0 and 1 both give track
            // 1, which makes it twice as likely as track 2.
            const std::size_t count = std::size_t(std::count_if(track->next.begin(), track->next.end(), playable));
            if (count == 0)
                return std::nullopt;
            std::size_t pick = std::size_t(pickSource ? pickSource() & Random15::kMax : Random15::next()) % count;
            // pick only counts down at playable followers. With 3, 5 and 8, where 5 is left out,
            // count is 2; a pick of 1 drops to 0 at 3, passes over 5 and returns 8.
            for (std::uint32_t id : track->next)
                if (playable(id) && pick-- == 0)
                    return id;
        }
    }
    // Also reached when the current id has no track in this playlist.
    for (const auto& [id, track] : tracks_)
        if (playable(id))
            return id;
    return std::nullopt;
}

void MusicPlaylist::setPickSource(std::function<int()> source)
{
    pickSource = std::move(source);
}

void MusicPlaylist::leaveOut(std::uint32_t id)
{
    const Track* track = getTrack(id);
    if (!track || !leftOut_.insert(id).second)
        return;
    // watched_ keeps its entries when a track comes back, so a file that fails again, or that two
    // tracks share, is subscribed to once.
    if (watched_.insert(toLowerCopy(track->path)).second)
        Rs::ResourceUpdateNotifier::instance().subscribe(track->path, *this);
}

void MusicPlaylist::resourceChanged(const std::string& path)
{
    const std::string changed = toLowerCopy(makeAbsoluteResourcePath(path.c_str(), "/"));
    // at() finds each id, since leaveOut() takes only ids of existing tracks and the tracks do not
    // change after loading. Tracks that share the file come back together.
    std::erase_if(leftOut_, [&](std::uint32_t id) { return toLowerCopy(tracks_.at(id).path) == changed; });
}
