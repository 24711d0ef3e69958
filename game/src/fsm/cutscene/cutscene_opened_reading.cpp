// Reading the cutscene file: the open state's layout, texts, sound tracks and core.
#include "game/src/fsm/cutscene/cutscene_opened.h"

#include "game/src/fsm/cutscene/scripted_cutscene_core.h"
#include "game/src/fsm/cutscene/video_cutscene_core.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/root_base.h"
#include "game/src/snd/music_player.h"
#include "game/src/snd/music_playlist.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/sound/sound_system.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/tinyxml_ext/crc_string.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace FsmStates
{
namespace CutsceneXml
{
// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which a plain char may hold for bytes above 0x7F, such as those of UTF-8 names.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// path is the cutscene file's own path and serves as the base: in "/cutscenes/test/c1.xml",
// src="layout.gui" becomes "/cutscenes/test/layout.gui".
std::string absoluteAttr(const TiXmlElement& element, const char* name, const std::string& path)
{
    return makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(&element, name), path);
}

// An absent attribute gives nullopt rather than an empty path, so that a text without a script
// differs from one that names a script.
std::optional<std::string> optionalScript(const TiXmlElement& element, const char* name, const std::string& path)
{
    if (const char* text = TiXmlExt::attributeText(&element, name))
        return makeAbsoluteResourcePath(text, path);
    return std::nullopt;
}

// The "duration" keywords: whether a voice-driven end can work for this text.
bool voiceDrivenDurationUsable(const std::string& keyword, const std::string& voice)
{
    // The device is checked before the voice, so without one even a text that names no voice gets
    // this warning and not the error below. exists() must come first, since instance() is reached
    // only when it holds.
    if (!SoundSystem::exists() || !SoundSystem::instance().isAvailable())
    {
        ORB_LOG_WARNING("no sound device available - duration=\"%s\" won't work", keyword.c_str());
        return false;
    }
    if (voice.empty())
    {
        ORB_LOG_ERROR("duration=\"%s\" is invalid when no voice is specified", keyword.c_str());
        return false;
    }
    return true;
}
}

// Every failure caught here ends the same way: FinishCutscene(false) is posted, which asks for the
// end without the skip script. Members filled before the failure keep what they were given.
void CutsceneOpened::readCutsceneFile(const std::string& path)
{
    const std::unique_ptr<TiXmlDocument> document = TiXmlExt::loadDocumentFromFile(path.c_str());
    if (!document)
    {
        postEvent(CutsceneEvents::FinishCutscene(false));
        return;
    }
    try
    {
        const TiXmlElement* root = document->FirstChildElement("cutscene");
        if (!root)
        {
            ORB_LOG_ERROR("absent tag \"cutscene\"");
            throw TiXmlExt::ElementException("", "cutscene");
        }
        readFileContents(*root, path);
    }
    catch (const TiXmlExt::Exception&)
    {
        // The reader has logged what is missing.
        postEvent(CutsceneEvents::FinishCutscene(false));
    }
    catch (const std::exception& e)
    {
        // Errors such as readCore's missing type tag carry their text only in the exception, so it
        // is logged here.
        ORB_LOG_ERROR("%s", e.what());
        postEvent(CutsceneEvents::FinishCutscene(false));
    }
}

// The order matters: findButtons decides each button's visibility from the script paths, readTexts
// may show a text while reading, and readCore looks up the video's image in gui_. So the script
// paths come before the layout, and the layout before the texts and the core.
void CutsceneOpened::readFileContents(const TiXmlElement& root, const std::string& path)
{
    if (const TiXmlElement* skip = root.FirstChildElement("skip_script"))
        skipScriptPath_ = CutsceneXml::absoluteAttr(*skip, "src", path);
    if (const TiXmlElement* next = root.FirstChildElement("next_script"))
        nextScriptPath_ = CutsceneXml::absoluteAttr(*next, "src", path);

    const TiXmlElement* layout = TiXmlExt::getFirstChildChecked(&root, "gui_layout");
    gui_ = loadLayoutAtOnce(CutsceneXml::absoluteAttr(*layout, "src", path));
    findButtons();

    readTexts(*TiXmlExt::getFirstChildChecked(&root, "subtitles"), path);
    for (const TiXmlElement* track = root.FirstChildElement("sound_track"); track;
         track = track->NextSiblingElement("sound_track"))
        readSoundTrack(*track, path);
    readCore(root, path);
}

// A widget that is missing, or has the id but another type, is logged and reading goes on. In the
// tests' bare.gui, "skip" is a label, so the cast to Button gives null and takes the error branch.
void CutsceneOpened::findButtons()
{
    Gui::Widget& root = gui_->getRootWidget();
    const auto connect = [&](const char* id, const char* missing, const std::optional<std::string>& script,
                             void (CutsceneOpened::*reaction)()) {
        if (auto* button = dynamic_cast<Gui::Button*>(root.findWidget(CrcString(id), false)))
        {
            // Copies this and the member pointer, since the callback outlives this call; a
            // reference to reaction would dangle once connect returns.
            auto click = [this, reaction] { (this->*reaction)(); };
            gui_->addWidgetEventCallback(CrcString(id), *new Gui::WidgetClickReaction<decltype(click)>(click), true);
            button->setVisible(script.has_value());
        }
        else
            ORB_LOG_ERROR("%s", missing);
    };
    connect("skip", "Skip button is not found", skipScriptPath_, &CutsceneOpened::onSkipClicked);
    connect("next", "Next button is not found", nextScriptPath_, &CutsceneOpened::onNextClicked);

    // Hidden before readTexts runs, as that may already show the first text. subtitlesLabel_ stays
    // null when the layout has no such label.
    subtitlesLabel_ = dynamic_cast<Gui::Label*>(root.findWidget(CrcString("subtitles"), false));
    if (!subtitlesLabel_)
        ORB_LOG_ERROR("Subtitles label is not found");
    else if (subtitlesLabel_->isVisible())
        subtitlesLabel_->setVisible(false);
}

void CutsceneOpened::readTexts(const TiXmlElement& subtitles, const std::string& path)
{
    // A text shown during reading must keep its place while others are appended.
    texts_.reserve(static_cast<std::size_t>(TiXmlExt::countChildElements(&subtitles, "text")));
    for (const TiXmlElement* text = subtitles.FirstChildElement("text"); text; text = text->NextSiblingElement("text"))
    {
        std::optional<float> time;
        if (TiXmlExt::attributeText(text, "time"))
            time = TiXmlExt::readAttrChecked<float>(text, "time");
        std::string id = TiXmlExt::readAttrChecked<std::string>(text, "id");
        std::string voice = TiXmlExt::readAttr<std::string>(text, "voice", "");
        std::optional<std::string> startScript = CutsceneXml::optionalScript(*text, "start_script", path);
        std::optional<std::string> voiceEndScript = CutsceneXml::optionalScript(*text, "voice_end_script", path);

        // Three outcomes: a number sets duration, "auto" sets durationAuto, and "autoadv" sets
        // durationAuto and autoAdvance. A keyword that cannot work here leaves all three unset, so
        // the text has no end of its own; duration and durationAuto are never both set, which
        // TextDesc checks.
        std::optional<float> duration;
        bool durationAuto = false;
        bool autoAdvance = false;
        if (const char* value = TiXmlExt::attributeText(text, "duration"))
        {
            const std::string keyword = value;
            if (keyword == "auto" || keyword == "autoadv")
            {
                if (CutsceneXml::voiceDrivenDurationUsable(keyword, voice))
                {
                    durationAuto = true;
                    autoAdvance = keyword == "autoadv";
                }
            }
            else
                duration = static_cast<float>(std::atof(value));
        }

        // An unknown on_end is logged and leaves both flags false, so at most one of them is true,
        // as TextDesc requires.
        bool nextOnEnd = false;
        bool skipOnEnd = false;
        if (const char* onEnd = TiXmlExt::attributeText(text, "on_end"))
        {
            const std::string value = onEnd;
            if (value == "next")
                nextOnEnd = true;
            else if (value == "skip")
                skipOnEnd = true;
            else
                ORB_LOG_ERROR("on_end=\"%s\" - unrecognized argument", onEnd);
        }

        texts_.emplace_back(time, std::move(startScript), std::move(id), std::move(voice), std::move(voiceEndScript),
                            duration, durationAuto, autoAdvance, nextOnEnd, skipOnEnd);
        // A first text due at once shows while the rest is read.
        if (texts_.size() == 1 && (!time || *time <= 0.0f))
            showText(&texts_.front(), 0);
    }
}

void CutsceneOpened::readSoundTrack(const TiXmlElement& track, const std::string& path)
{
    // Lowered as a whole, folders included, before the ".muslist" search below, so "Tune.MUSLIST"
    // is recognised as a playlist too.
    const std::string src = CutsceneXml::lowerCase(CutsceneXml::absoluteAttr(track, "src", path));
    const bool looped = TiXmlExt::readAttr<bool>(&track, "looped", false);
    const std::string type = TiXmlExt::readAttr<std::string>(&track, "type", "music");

    // Only a stream that started is kept, together with the thread that plays it; a failed one is
    // logged and the cutscene goes on without it.
    const auto start = [&](SoundThread& thread) {
        if (SoundStreamHandle stream = thread.playSound(src.c_str(), looped, 0.0f))
            streams_.push_back({stream, &thread, false});
        else
            ORB_LOG_ERROR("failed to start stream '%s'", src.c_str());
    };
    if (type == "sfx")
        return start(root_.getSoundFxThread());
    if (type == "env")
        return start(root_.getSoundEnvThread());
    // An unknown type falls through to the music rules: type="jazz" with "calm.ogg" warns, then
    // plays on the music thread, while with "tune.muslist" it sets the playlist.
    if (type != "music")
        ORB_LOG_WARNING("invalid soundtrack type '%s', defaulting to music", type.c_str());
    if (src.find(".muslist") == std::string::npos)
        return start(root_.getMusicThread());
    // The first playlist with tracks wins; later ones are logged and dropped. Single music files
    // are not limited this way.
    if (musicPlayer_->getPlaylist())
    {
        ORB_LOG_ERROR("can't have more than one muslist");
        return;
    }
    // A playlist that failed to load leaves room for a later one.
    boost::intrusive_ptr<MusicPlaylist> playlist = MusicPlaylist::create(src);
    if (!playlist->getTracks().empty())
        musicPlayer_->setPlaylist(playlist);
}

// A "scripted" child wins when "video" is there too. With neither, the throw reaches
// readCutsceneFile, which logs it and finishes the cutscene.
void CutsceneOpened::readCore(const TiXmlElement& root, const std::string& path)
{
    if (root.FirstChildElement("scripted"))
    {
        core_ = std::make_unique<ScriptedCutsceneCore>();
        return;
    }
    const TiXmlElement* video = root.FirstChildElement("video");
    if (!video)
        throw std::runtime_error("Cutscene type tag is not found");
    const bool pauseLocation = TiXmlExt::readAttr<bool>(video, "pause_location", true);
    const TiXmlElement* imageElement = TiXmlExt::getFirstChildChecked(video, "gui_layout_image");
    const std::string imageId = TiXmlExt::readAttrChecked<std::string>(imageElement, "id");
    const bool loop = TiXmlExt::readAttr<bool>(video, "loop", false);
    auto* image = dynamic_cast<Gui::Image*>(gui_->getRootWidget().findWidget(CrcString(imageId), false));
    if (!image)
    {
        ORB_LOG_ERROR("Image '%s' not found", imageId.c_str());
        return;
    }
    const TiXmlElement* file = TiXmlExt::getFirstChildChecked(video, "video_file");
    const std::string videoPath = CutsceneXml::lowerCase(CutsceneXml::absoluteAttr(*file, "src", path));
    core_ = std::make_unique<VideoCutsceneCore>(*image, videoPath, pauseLocation, loop);
    // Set last, so a missing image or a throw above leaves the gameplay's flag untouched.
    gameplay_.setVideoCutsceneShown(true);
}
}
