/*
 * Holds the game's model together with its music, looped sounds and pause state, and takes it
 * through saving, loading and resets. A reset is a chain of posted events: stage 0 posts stage 1,
 * which saves the old model, builds a new one, then loads it, restores a backup or starts afresh
 * before posting stage 2. Each update event turns a change of the pause state into paused or
 * resumed sounds, and looks for damaged archives once the locations have stopped loading. Flags
 * for a damaged save, a finished game and an exit under way decide which of these steps are
 * skipped.
 */
#include "game/src/fsm/game_base.h"

#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/looped_sounds_record.h"
#include "game/src/fsm/menu_events.h"
#include "game/src/fsm/player_messages.h"
#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/model.h"
#include "game/src/helpers/confirmation_dialog_result_handler.h"
#include "game/src/snd/music_player.h"
#include "game/src/snd/music_playlist.h"

#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/rule_functor.h"
#include "fini/state_cast.h"
#include "fini/state_desc.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace FsmStates
{
namespace
{
// Serves both as the fade-out when all looped sounds stop and as the fade-in when saved ones start
// again.
constexpr float loopedSoundFade = 0.1f;

// Index 3 gives "update_3". Numbers start at 1 and must have no gaps, because counting and
// deleting these archives both stop at the first missing one.
std::string updateArchiveName(unsigned index)
{
    return "update_" + std::to_string(index);
}

}

// Needs a RootBase among its ancestor states, since the sound threads, the serializer and the
// configuration are reached through root_. The playlist pushed last here is the first thing the
// destructor pops.
GameBase::GameBase(ScriptContextFactory makeScriptContext) : root_(Fini::requireAncestor<RootBase>(*this))
{
    scriptContext_ = makeScriptContext(*this);
    scriptContext_->initDependencyParser();
    mainMusicPlayer_ = new MusicPlayer(root_.getMusicThread(), mainMusicForcedFadeOut);
    root_.pushMusicPlaylist(mainMusicPlayer_);
}

// The order matters: the main player is popped from the root while it is still held here, location
// loading ends before the model goes, and the script context, built first, is released last.
GameBase::~GameBase()
{
    root_.popMusicPlaylist(mainMusicPlayer_);
    // The locations' loading thread reaches the model through this state:
    // it ends before the pointer is cleared.
    if (model_)
        model_->stopLoadLocations(true);
    model_.reset();
    for (RenderTargetOnDemand& capture : crossfadeRTT_)
        capture.release();
    namedMusicPlayers_.clear();
    loopedSoundsFx_.clear();
    loopedSoundsEnv_.clear();
    mainMusicPlayer_.reset();
    scriptContext_.reset();
}

void GameBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<GameBase, FsmEvents::Quit, FsmEvents::Update, GameEvents::GotoObjectState,
                       GameEvents::StartObjectTimer, GameEvents::DiscardObjectTimer, GameEvents::DiscardAllObjectTimers,
                       GameEvents::SetObjectCursor, GameEvents::SetObjectTooltip,
                       GameEvents::GameResetChain_0_ShutdownGameplay, GameEvents::GameResetChain_1_ResetModel,
                       GameEvents::Pause, GameEvents::Unpause, GameEvents::CutsceneStarted,
                       GameEvents::CutsceneFinished, GameEvents::StartCutscene, GameEvents::LoadingFinished,
                       GameEvents::EndGame, GameEvents::PrepareForExit>(desc);
    // The four input events share one router, so keyboard, mouse, cursor and drag events meet the
    // regions in the same order.
    Fini::addRoute<FsmEvents::KeyboardEvent, &GameBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::MouseEvent, &GameBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::UpdateCursor, &GameBase::routeInput>(desc);
    Fini::addRoute<FsmEvents::DragAndDrop, &GameBase::routeInput>(desc);
}

// Turns a step into a region: step 0 gives region 1, step 1 gives region 0, and step 2 gives none.
// An event handled at step 0 gets no further region, so the game under the menu does not receive
// it.
std::optional<unsigned> GameBase::routeInput(unsigned i, const Fini::Event& event)
{
    // The menu (region 1) lies over the game: it sees input first.
    if (event.isHandled() || i > 1)
        return std::nullopt;
    return 1 - i;
}

// Uses the dynamic type, so messages logged from this base class name the derived state that is
// running.
std::string GameBase::className() const
{
    return boost::core::demangle(typeid(*this).name());
}

int GameBase::getEditionNumber() const
{
    return static_cast<int>(root_.getConfig().edition_);
}

bool GameBase::isGameInitialized() const
{
    return model_ && model_->isInitialized();
}

// The main menu runs on a model of its own, told apart only by its root path. Saving, loading and
// post-release updates are skipped for it.
bool GameBase::isMainMenuGameLoaded() const
{
    return model_ && model_->getRootPath() == root_.getConfig().mainMenuGameRootPath_;
}

Gamecore::Model& GameBase::getModel() const
{
    ORB_CHECK(model_);
    return *model_;
}

std::unique_ptr<Gamecore::Model> GameBase::createModel(int edition, const std::string& rootPath)
{
    return std::make_unique<Gamecore::Model>(rootPath, edition);
}

// Yields null when no profile is selected, so callers test the result before writing.
SerializeArchivePtr GameBase::openSaveArchive(const std::string& name, std::int32_t version) const
{
    Serializer& serializer = root_.getSerializer();
    if (!serializer.getCurrentProfileIndex())
    {
        const bool arc = false;
        ORB_CHECK(arc);
        return nullptr;
    }
    return serializer.getSaveArchive(name, version);
}

// ---- saving and loading ----

void GameBase::saveGame()
{
    // A failed load must not be saved, as it would put a damaged model over a usable save. Nor
    // must a finished game, as that would bring back the save EndGame has discarded.
    if (!model_ || model_->isLoadingFailed() || !savingAllowed_ || endGame_ ||
        !root_.getSerializer().getCurrentProfileIndex())
        return;
    // A save from another edition is left as it is rather than overwritten. So is one whose
    // edition cannot be read, since that also counts as incompatible.
    if (!isSaveCompatibleWithCurrentEdition() || isMainMenuGameLoaded())
        return;
    Serializer& serializer = root_.getSerializer();
    // The edition has an archive of its own, so compatibility can be tested without reading the
    // model.
    if (SerializeArchivePtr arc = openSaveArchive(lastPlayedEditionArchive, 0))
    {
        std::int32_t edition = getEditionNumber();
        *arc % edition;
    }
    saveMainArchive();
    model_->saveLocations(serializer);
    if (SerializeArchivePtr arc = openSaveArchive(loopedSoundsArchive, 0))
        saveLoopedSounds(*arc);
    saveExtra(serializer);
    // Updates run from 1 up to and including the release version: version 2 writes update_1 and
    // update_2, version 0 writes none.
    for (unsigned index = 1; index <= getReleaseVersion(); ++index)
        if (SerializeArchivePtr arc = openSaveArchive(updateArchiveName(index), 0))
            serializePostReleaseUpdate(index, *arc);
    // The one flush comes after all the archives, so that the parts of a save go out together.
    serializer.flush();
}

// The layout is the model, the number of named playlists, then a name and a file for each.
// loadMainArchive reads in exactly this order, so the two must change together, and both pass
// mainArchiveVersion.
void GameBase::saveMainArchive()
{
    SerializeArchivePtr arc = openSaveArchive(model_->getRootPath(), mainArchiveVersion);
    if (!arc)
        return;
    *arc % *model_;
    std::uint32_t count = static_cast<std::uint32_t>(namedMusicPlayers_.size());
    *arc % count;
    for (const auto& [name, named] : namedMusicPlayers_)
    {
        // Map keys are const, while the archive operator also reads into its operand when loading,
        // so it is given a copy.
        std::string playlistName = name;
        const boost::intrusive_ptr<MusicPlaylist> playlist = named.player->getPlaylist();
        ORB_CHECK(playlist);
        std::string file = playlist ? playlist->getFileName() : std::string();
        *arc % playlistName % file;
    }
}

// Returns false only when the archive is absent. Broken contents show up as an exception instead,
// which loadGame turns into a failed load.
bool GameBase::loadMainArchive()
{
    SerializeArchivePtr arc = root_.getSerializer().getLoadArchive(model_->getRootPath(), mainArchiveVersion);
    if (!arc)
        return false;
    *arc % *model_;
    std::uint32_t count = 0;
    *arc % count;
    // Without this, a player whose name is not in the archive would go on beside the restored
    // ones.
    stopAllNamedMusicPlaylists();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::string name;
        std::string file;
        *arc % name % file;
        // A null playlist or one without tracks is ignored by the callee, so fewer than count
        // players may come out of this loop.
        playNamedMusicPlaylist(name, MusicPlaylist::create(file));
    }
    return true;
}

// After a false result the model may be partly filled and must not be played. The reset reaction
// sees to this by building a new model for each backup it tries, or by marking the model as failed
// in giveUpSavedGame.
bool GameBase::loadGame()
{
    ORB_CHECK(model_);
    if (!model_)
        return false;
    // saveGame never writes the main menu's model, so there is nothing to read and this counts as
    // success.
    if (isMainMenuGameLoaded())
        return true;
    ORB_CHECK(isLoadGamePossible());
    ORB_CHECK(isSaveCompatibleWithCurrentEdition(nullptr));
    ORB_CHECK(isSaveCompatibleWithCurrentReleaseVersion());
    Serializer& serializer = root_.getSerializer();
    try
    {
        if (!loadMainArchive())
            return false;
        model_->loadLocationArchives(serializer);
        loadExtra(serializer);
        if (SerializeArchivePtr arc = serializer.getLoadArchive(loopedSoundsArchive))
            loadLoopedSounds(*arc);
        // An update the save does not hold is initialised instead of read. With only update_1
        // saved and release version 2, update 1 is serialized and update 2 initialised.
        for (unsigned index = 1; index <= getReleaseVersion(); ++index)
        {
            if (SerializeArchivePtr arc = serializer.getLoadArchive(updateArchiveName(index)))
                serializePostReleaseUpdate(index, *arc);
            else
                initPostReleaseUpdate(index);
        }
    }
    catch (const TiXmlExt::Exception&)
    {
        // Only this exception type becomes a failed load; others pass through to the caller.
        return false;
    }
    return true;
}

// Looks under the configured game root path rather than the current model's, so the answer does
// not depend on which model is loaded, or on there being one.
bool GameBase::isLoadGamePossible() const
{
    return root_.getSerializer().getLoadArchive(root_.getConfig().gameRootPath_, mainArchiveVersion) != nullptr;
}

// No save, or a save without an edition archive, counts as compatible. An unreadable edition gives
// false and also sets unreadable, which lets a caller tell damage from a real mismatch. The
// pointer may be null.
bool GameBase::isSaveCompatibleWithCurrentEdition(bool* unreadable) const
{
    if (unreadable)
        *unreadable = false;
    if (!isLoadGamePossible())
        return true;
    SerializeArchivePtr arc = root_.getSerializer().getLoadArchive(lastPlayedEditionArchive);
    if (!arc)
        return true;
    std::int32_t stored = 0;
    try
    {
        *arc % stored;
    }
    catch (const TiXmlExt::Exception&)
    {
        if (unreadable)
            *unreadable = true;
        return false;
    }
    return stored == getEditionNumber();
}

// A save with more updates than this release knows is refused: 3 saved against version 2 fails, 2
// against 2 passes.
bool GameBase::isSaveCompatibleWithCurrentReleaseVersion() const
{
    return getSavedUpdateCount() <= getReleaseVersion();
}

void GameBase::onShowNoSoundMessage()
{
    ORB_CHECK(!noSoundMessageShown_);
    noSoundMessageShown_ = true;
}

// The existence of the archive is the mark; the value stored in it is not read here.
bool GameBase::isGameCompleted() const
{
    return root_.getSerializer().getLoadArchive(gameCompletedArchive) != nullptr;
}

// Probes update_1, update_2 and so on until one is missing. With 1, 2 and 4 present the result is
// 2.
unsigned GameBase::getSavedUpdateCount() const
{
    unsigned count = 0;
    while (root_.getSerializer().getLoadArchive(updateArchiveName(count + 1)))
        ++count;
    return count;
}

// Flushes right after deleting. EndGame calls discardSavedGame directly instead, because it has a
// completion mark to add before the flush.
void GameBase::deleteSavedGame()
{
    if (!model_)
        return;
    discardSavedGame();
    root_.getSerializer().flush();
}

// Needs a model, which both callers check, and deletes by that model's root path. The flush is
// left to the caller.
void GameBase::discardSavedGame()
{
    Serializer& serializer = root_.getSerializer();
    serializer.deleteArchive(model_->getRootPath());
    serializer.deleteArchive(model_->getRootPath() + "ext");
    model_->deleteLocationArchives(serializer);
    // Looped sounds and updates are saved under names that do not depend on the root path, so
    // discarding the main menu's archives must not take the real game's with them.
    if (!isMainMenuGameLoaded())
    {
        serializer.deleteArchive(loopedSoundsArchive);
        // The work is done in the loop condition, which holds as long as deletions succeed; the
        // body stays empty.
        for (unsigned index = 1; serializer.deleteArchive(updateArchiveName(index)); ++index)
        {
        }
    }
}

// Only starts the chain. The model is replaced in the reaction to stage 1, not here.
void GameBase::resetGame(const std::string& rootPath, bool newGame)
{
    postEvent(GameEvents::GameResetChain_0_ShutdownGameplay(rootPath, newGame ? 1 : 0));
}

void GameBase::exitAsCorrupted()
{
    exitWithMessage(PlayerMessages::saveCorrupted);
}

// Resets to the same root path with the save marked as damaged, which makes stage 1 skip loadGame
// and go straight to the backups. Meanwhile exitingAsCorrupted_ keeps further updates from asking
// for a second restore.
void GameBase::restoreFromBackup()
{
    ORB_CHECK(!exitingAsCorrupted_);
    exitingAsCorrupted_ = true;
    savedGameDamaged_ = true;
    resetGame(model_->getRootPath(), false);
}

// The last resort once the backups have failed too. The player goes to the main menu with a
// message, and confirming it starts a new game under the configured game root path.
void GameBase::giveUpSavedGame()
{
    // Until that flush nothing is written: a player who quits at the message
    // finds the damaged save as it was.
    if (isLoadGamePossible())
        root_.getSerializer().markSavedGameDamaged();
    // saveGame refuses a model whose loading failed, so the save at the start of the coming reset
    // cannot write this one over the player's archives.
    model_->markLoadingFailed();
    using StartNewGame = Helpers::ConfirmationDialogResultHandler<GameEvents::GameResetChain_0_ShutdownGameplay>;
    exitWithMessage(PlayerMessages::saveCorrupted,
                    std::make_shared<StartNewGame>(
                        getFsm(), GameEvents::GameResetChain_0_ShutdownGameplay(root_.getConfig().gameRootPath_, 1)));
}

// Resets to the main menu's model and then posts the message. A caller that passes no handler gets
// one that opens the main menu. It must not run again until stage 1 has cleared
// exitingAsCorrupted_.
void GameBase::exitWithMessage(const char* textId, std::shared_ptr<DialogResultHandler> onOk)
{
    ORB_CHECK(!exitingAsCorrupted_);
    exitingAsCorrupted_ = true;
    resetGame(root_.getConfig().mainMenuGameRootPath_, false);
    if (!onOk)
        onOk = std::make_shared<Helpers::ConfirmationDialogResultHandler<MenuStates::Events::OpenMain>>(
            getFsm(), MenuStates::Events::OpenMain(true));
    postEvent(PlayerMessages::messageDialog(textId, std::move(onOk)));
}

// ---- looped sounds ----

SoundThread& GameBase::loopedSoundThread(bool environment) const
{
    return environment ? root_.getSoundEnvThread() : root_.getSoundFxThread();
}

// Names are unique across effects and environment sounds together, which lets the stop and find
// methods work from a name alone. A taken name or a stream that does not start gives false and
// leaves both maps unchanged.
bool GameBase::playLoopedSound(const std::string& file, const std::string& name, bool environment, float fadeIn)
{
    if (hasLoopedSound(name))
    {
        ORB_LOG_ERROR("%s::playLoopedSound(): can't play, another looped sound with the same name (\"%s\") is "
                      "already playing!",
                      className().c_str(), name.c_str());
        return false;
    }
    SoundThread& thread = loopedSoundThread(environment);
    SoundStreamHandle stream = thread.playSound(file.c_str(), true, fadeIn);
    if (!stream)
    {
        ORB_LOG_ERROR("%s::playLoopedSound(): failed to start sound stream from \"%s\"!", className().c_str(),
                      file.c_str());
        return false;
    }
    (environment ? loopedSoundsEnv_ : loopedSoundsFx_).emplace(name, stream);
    // onPause runs only when the pause state changes, so a sound started in the middle of a pause
    // has to be paused here.
    if (isPaused())
    {
        ORB_LOG_NOTICE("%s::playLoopedSound() - stream \"%s\" started during pause, pausing automatically!",
                       className().c_str(), file.c_str());
        thread.pauseSound(stream);
    }
    return true;
}

// Looks in the effects first, then in the environment sounds. The stream has to be stopped through
// the thread that belongs to the map it was found in.
bool GameBase::stopLoopedSound(const std::string& name, float fadeOut)
{
    for (const bool environment : {false, true})
    {
        std::map<std::string, SoundStreamHandle>& sounds = environment ? loopedSoundsEnv_ : loopedSoundsFx_;
        const auto found = sounds.find(name);
        if (found == sounds.end())
            continue;
        loopedSoundThread(environment).stopSound(found->second, fadeOut);
        sounds.erase(found);
        return true;
    }
    ORB_LOG_ERROR("%s::stopLoopedSound(): no sound found with name \"%s\"!", className().c_str(), name.c_str());
    return false;
}

bool GameBase::hasLoopedSound(const std::string& name) const
{
    return loopedSoundsFx_.contains(name) || loopedSoundsEnv_.contains(name);
}

SoundStreamHandle GameBase::findLoopedSound(const std::string& name) const
{
    for (const std::map<std::string, SoundStreamHandle>* sounds : {&loopedSoundsFx_, &loopedSoundsEnv_})
        if (const auto found = sounds->find(name); found != sounds->end())
            return found->second;
    return nullptr;
}

// The maps are emptied straight after the stop calls, so the names are free again even while the
// old streams fade out. loadLoopedSounds depends on this.
void GameBase::stopAllLoopedSounds()
{
    for (const auto& [name, stream] : loopedSoundsFx_)
        loopedSoundThread(false).stopSound(stream, loopedSoundFade);
    for (const auto& [name, stream] : loopedSoundsEnv_)
        loopedSoundThread(true).stopSound(stream, loopedSoundFade);
    loopedSoundsFx_.clear();
    loopedSoundsEnv_.clear();
}

void GameBase::pauseAllLoopedSounds()
{
    ORB_LOG_DEBUG("pauseAllLoopedSounds");
    for (const auto& [name, stream] : loopedSoundsFx_)
        loopedSoundThread(false).pauseSound(stream);
    for (const auto& [name, stream] : loopedSoundsEnv_)
        loopedSoundThread(true).pauseSound(stream);
}

void GameBase::unpauseAllLoopedSounds()
{
    ORB_LOG_DEBUG("unpauseAllLoopedSounds");
    for (const auto& [name, stream] : loopedSoundsFx_)
        loopedSoundThread(false).unpauseSound(stream);
    for (const auto& [name, stream] : loopedSoundsEnv_)
        loopedSoundThread(true).unpauseSound(stream);
}

// Keeps the name from the map and the file name from the stream itself, the two values
// playLoopedSound needs to start the sound again.
void GameBase::saveLoopedSounds(SerializeArchive& arc)
{
    LoopedSoundsRecord record;
    for (const bool environment : {false, true})
    {
        std::vector<LoopedSoundsRecord::Sound>& sounds = environment ? record.environment : record.effects;
        // A stream that failed and ended is not saved.
        for (const auto& looped : environment ? loopedSoundsEnv_ : loopedSoundsFx_)
            loopedSoundThread(environment).useSound(looped.second, [&](const SoundStream& held) {
                sounds.push_back({looped.first, held.getName()});
            });
    }
    record.serialize(arc);
}

// Stops the current sounds first; otherwise a saved name that is still playing would be refused as
// a duplicate.
void GameBase::loadLoopedSounds(SerializeArchive& arc)
{
    ORB_LOG_DEBUG("loadLoopedSounds");
    stopAllLoopedSounds();
    LoopedSoundsRecord record;
    record.serialize(arc);
    for (const LoopedSoundsRecord::Sound& sound : record.effects)
        playLoopedSound(sound.file, sound.name, false, loopedSoundFade);
    for (const LoopedSoundsRecord::Sound& sound : record.environment)
        playLoopedSound(sound.file, sound.name, true, loopedSoundFade);
    // During a pause playLoopedSound has already paused each stream; outside one they are paused
    // here. Either way the restored sounds end up paused, and loopedSoundsHeld_ records that.
    if (!isPaused())
        pauseAllLoopedSounds();
    loopedSoundsHeld_ = true;
}

// ---- music ----

void GameBase::setMusicPlaylist(const boost::intrusive_ptr<MusicPlaylist>& playlist)
{
    mainMusicPlayer_->setPlaylist(playlist);
}

// A player that already has this name is kept and given the new playlist; otherwise one is created
// with a fade-out of zero.
void GameBase::playNamedMusicPlaylist(const std::string& name, const boost::intrusive_ptr<MusicPlaylist>& playlist)
{
    // A playlist that could not be read leaves the player as it is.
    if (!playlist || playlist->getTracks().empty())
        return;
    auto found = namedMusicPlayers_.find(name);
    if (found == namedMusicPlayers_.end())
        found = namedMusicPlayers_.emplace(name, NamedMusicPlayer{new MusicPlayer(root_.getMusicThread(), 0.0f)}).first;
    NamedMusicPlayer& named = found->second;
    named.player->setPlaylist(playlist);
    // The mark stored beside the player prevents a second pause, since onPause skips players that
    // already carry it.
    if (paused_ && !named.paused)
    {
        named.player->pause();
        named.paused = true;
    }
}

void GameBase::stopNamedMusicPlaylist(const std::string& name)
{
    if (namedMusicPlayers_.erase(name) == 0)
        ORB_LOG_WARNING("Can't find named music playlist '%s'", name.c_str());
}

void GameBase::stopAllNamedMusicPlaylists()
{
    namedMusicPlayers_.clear();
}

MusicPlayer* GameBase::findNamedMusicPlayer(const std::string& name) const
{
    const auto found = namedMusicPlayers_.find(name);
    return found == namedMusicPlayers_.end() ? nullptr : found->second.player.get();
}

// ---- render targets ----

Texture& GameBase::getCurrentCrossfadeRTT()
{
    return crossfadeRTT_[0].get();
}

TextureFrame& GameBase::getCurrentCrossfadeRTTFrame()
{
    TextureCore* core = getCurrentCrossfadeRTT().getCurrentCore();
    TextureFrame* frame = core ? core->getFrame(0) : nullptr;
    ORB_CHECK(frame);
    return *frame;
}

// ---- pause and updates ----

bool GameBase::isPaused() const
{
    // An inactive root with auto-pause enabled outranks everything below, even a model that is not
    // pauseable.
    if (root_.getConfig().autoPauseEnabled_ && !root_.isActive())
        return true;
    // With a model, isPauseable can overrule the rest: paused_ set on a model that is not
    // pauseable still gives false. Without a model the two flags decide alone.
    if (model_)
        return model_->isPauseable() && (model_->getPauseCount() > 0 || paused_ || pauseMenuActive_);
    return paused_ || pauseMenuActive_;
}

// Runs once per change to paused, called from the update reaction. Players already marked are
// skipped, such as one that playNamedMusicPlaylist paused as it started.
void GameBase::onPause()
{
    ORB_CHECK(isPaused());
    for (auto& [name, named] : namedMusicPlayers_)
    {
        if (named.paused)
            continue;
        named.player->pause();
        named.paused = true;
    }
    pauseAllLoopedSounds();
}

// Resumes only the players marked as paused, and clears the mark so that the next pause includes
// them again.
void GameBase::onUnpause()
{
    ORB_CHECK(!isPaused());
    for (auto& [name, named] : namedMusicPlayers_)
    {
        if (!named.paused)
            continue;
        named.paused = false;
        named.player->resume();
    }
    unpauseAllLoopedSounds();
}

// The script context is refreshed even during a pause; only the model's own time stands still.
void GameBase::updateModel(float dt)
{
    if (!model_)
        return;
    scriptContext_->refreshCachedState();
    if (!isPaused())
        model_->update(dt);
}

// ---- reactions ----

Fini::Result GameBase::react(const FsmEvents::Quit&)
{
    // Nothing is saved while the model's cutscene has a name. The event stays unhandled either
    // way, so quitting is not swallowed here.
    if (model_ && !model_->getCutscene().getName())
        saveGame();
    return Fini::Result::unhandled();
}

// The pause change is dealt with before the early returns, so wasPaused_ stays in step even while
// a reset is pending. The early returns do skip the music players, which are then not advanced.
Fini::Result GameBase::react(const FsmEvents::Update& event)
{
    const bool paused = isPaused();
    if (paused != wasPaused_)
    {
        if (paused)
            onPause();
        else
            onUnpause();
    }
    wasPaused_ = paused;

    if (model_)
    {
        if (exitingAsCorrupted_)
            return Fini::Result::unhandled();
        // Damage is judged only after the locations have stopped loading. A damaged archive is
        // tested before a failed load, because a backup may still replace it, whereas a failed
        // load leads out to the main menu.
        if (!model_->isLoadingLocations() && model_->isSavedArchiveDamaged())
        {
            restoreFromBackup();
            return Fini::Result::unhandled();
        }
        if (!model_->isLoadingLocations() && model_->isLoadingFailed())
        {
            // The model is damaged: the main archive is left alone, so the
            // player's last good save stays loadable.
            root_.getSerializer().flush();
            exitAsCorrupted();
            return Fini::Result::unhandled();
        }
    }
    mainMusicPlayer_->update(event.dt);
    for (auto& [name, named] : namedMusicPlayers_)
        named.player->update(event.dt);
    return Fini::Result::unhandled();
}

// Gives null while the model is not initialised. The object reactions below then do nothing, yet
// still report their event as handled.
Gamecore::Sections::ExploreObject* GameBase::resolve(const Gamecore::Sections::ExploreObjectHandle& object) const
{
    ORB_CHECK(isGameInitialized());
    return isGameInitialized() ? object.resolve(*model_) : nullptr;
}

Fini::Result GameBase::react(const GameEvents::GotoObjectState& event)
{
    if (Gamecore::Sections::ExploreObject* object = resolve(event.object))
        object->gotoState(event.state, event.force);
    return Fini::Result::handled();
}

// Only a timer the object refuses is logged; an object that cannot be resolved passes without this
// message.
Fini::Result GameBase::react(const GameEvents::StartObjectTimer& event)
{
    Gamecore::Sections::ExploreObject* object = resolve(event.object);
    if (object && !object->startTimer(event.timer, event.seconds))
        ORB_LOG_ERROR("%s", event.scriptName.c_str());
    return Fini::Result::handled();
}

Fini::Result GameBase::react(const GameEvents::DiscardObjectTimer& event)
{
    if (Gamecore::Sections::ExploreObject* object = resolve(event.object))
        object->discardTimer(event.timer);
    return Fini::Result::handled();
}

Fini::Result GameBase::react(const GameEvents::DiscardAllObjectTimers& event)
{
    if (Gamecore::Sections::ExploreObject* object = resolve(event.object))
        object->discardAllTimers();
    return Fini::Result::handled();
}

// An event without a cursor removes the override instead of setting one.
Fini::Result GameBase::react(const GameEvents::SetObjectCursor& event)
{
    if (Gamecore::Sections::ExploreObject* object = resolve(event.object))
        object->setCursorOverride(event.cursor ? std::optional<CrcString>(CrcString(*event.cursor)) : std::nullopt);
    return Fini::Result::handled();
}

// The tooltip is set on the object's current state, not on the object, so it needs a stable state.
// Without one the request is logged and dropped.
Fini::Result GameBase::react(const GameEvents::SetObjectTooltip& event)
{
    Gamecore::Sections::ExploreObject* object = resolve(event.object);
    if (!object)
        return Fini::Result::handled();
    Gamecore::Sections::ExploreObjectState* state = object->getCurrentStateIfStable();
    if (!state)
        ORB_LOG_ERROR("Trying to set tooltip while object '%s' is not in stable state",
                      object->getSectionPath().c_str());
    else
        state->setTooltip(event.tooltip);
    return Fini::Result::handled();
}

Fini::Result GameBase::react(const GameEvents::GameResetChain_0_ShutdownGameplay& event)
{
    postEvent(GameEvents::GameResetChain_1_ResetModel(event.rootPath, event.newGame));
    return Fini::Result::handled();
}

// The new model is built before the old one is released, so both exist for a moment, and if
// construction throws the old one stays in place.
void GameBase::replaceModel(const std::string& rootPath)
{
    std::unique_ptr<Gamecore::Model> model = createModel(getEditionNumber(), rootPath);
    model_ = std::move(model);
    // The model checks the distance; a negative depth reads as 0 there.
    model_->setLocationNeighboursToLoadMaxDistance(
        static_cast<unsigned>(std::max(root_.getNeighbourLoadingDepth(), 0)));
}

// Tries the slots from the highest number down to 1, so three backups are tried as 3, 2, 1, and
// keeps the first that loads completely. A slot that cannot be restored is passed over.
bool GameBase::loadGameFromBackup(const std::string& rootPath)
{
    Serializer& serializer = root_.getSerializer();
    bool restored = false;
    for (int slot = serializer.getBackupCount(); slot > 0; --slot)
    {
        if (!serializer.restoreCurrentProfile(slot))
            continue;
        restored = true;
        // The model holds archives of the profile as it was: it goes first.
        replaceModel(rootPath);
        // The order counts: loadGame expects the three checks before it to hold, and
        // readLocationArchives needs the model that loadGame has filled.
        if (isLoadGamePossible() && isSaveCompatibleWithCurrentEdition() &&
            isSaveCompatibleWithCurrentReleaseVersion() && loadGame() && readLocationArchives())
        {
            serializer.keepRestoredProfile();
            serializer.flush();
            postEvent(PlayerMessages::messageDialog(PlayerMessages::saveRestored));
            return true;
        }
    }
    // If no slot was restored, the profile and the model are still as they were. Otherwise the
    // model made from the last backup is dropped before the profile is put back.
    if (restored)
    {
        replaceModel(rootPath);
        serializer.revertRestoredProfile();
    }
    return false;
}

bool GameBase::readLocationArchives()
{
    // A backup is chosen once all of it reads, so the wait is here.
    model_->initialize(*scriptContext_);
    model_->finishLoadLocations();
    return !model_->isSavedArchiveDamaged();
}

// Reports the event as handled on each path, but posts stage 2 only when a model is ready to play.
// The two failing paths leave through exitWithMessage, which starts another reset towards the main
// menu.
Fini::Result GameBase::react(const GameEvents::GameResetChain_1_ResetModel& event)
{
    // The exchange clears the flag as it reads it, so a single reset is sent straight to the
    // backups. A new game ignores it, having no use for the old save.
    const bool savedGameDamaged = std::exchange(savedGameDamaged_, false) && !event.newGame;
    exitingAsCorrupted_ = false;
    // Has to come before replaceModel, while the old model still exists, and before endGame_ is
    // cleared below, so that a finished game is not saved again.
    saveGame();
    replaceModel(event.rootPath);
    stopAllLoopedSounds();
    stopAllNamedMusicPlaylists();

    if (!model_->isGameConfigRead() && !isMainMenuGameLoaded())
    {
        // Neither a load nor a new game: the save is not at fault and must
        // outlive the damaged files.
        model_->markLoadingFailed();
        exitWithMessage(PlayerMessages::gameDataDamaged);
        return Fini::Result::handled();
    }
    // The deletion goes by the new model's root path. When loading, a save known to be damaged
    // skips loadGame; any other is tried first, and the backups are reached only if it fails.
    if (event.newGame)
        deleteSavedGame();
    else if ((savedGameDamaged || !loadGame()) && !loadGameFromBackup(event.rootPath))
    {
        giveUpSavedGame();
        return Fini::Result::handled();
    }
    // A copy from the backups was read whole already.
    if (!model_->isInitialized())
        model_->initialize(*scriptContext_);
    // Brings an older save up to this release: with update_1 saved and release version 3, updates
    // 2 and 3 are applied. It follows initialisation, and a new game has no older state to bring
    // forward.
    if (!event.newGame && !isMainMenuGameLoaded())
        for (unsigned index = getSavedUpdateCount() + 1; index <= getReleaseVersion(); ++index)
            applyPostReleaseUpdate(index);
    postEvent(GameEvents::GameResetChain_2_AfterReset());
    // Cleared only when a reset runs to its end; the early returns above leave it as it was.
    endGame_ = false;
    return Fini::Result::handled();
}

// The menu's pause and the other one are separate flags that can be set together, but neither may
// be set twice. Only the flag changes here; the sounds follow when the next update notices the
// difference.
Fini::Result GameBase::react(const GameEvents::Pause& event)
{
    bool& flag = event.menu ? pauseMenuActive_ : paused_;
    if (event.menu)
        ORB_CHECK(!pauseMenuActive_);
    else
        ORB_CHECK(!paused_);
    flag = true;
    return Fini::Result::handled();
}

// Must answer an earlier Pause of the same kind. Closing the pause menu while paused_ is still set
// does not by itself end the pause.
Fini::Result GameBase::react(const GameEvents::Unpause& event)
{
    bool& flag = event.menu ? pauseMenuActive_ : paused_;
    if (event.menu)
        ORB_CHECK(pauseMenuActive_);
    else
        ORB_CHECK(paused_);
    flag = false;
    return Fini::Result::handled();
}

Fini::Result GameBase::react(const GameEvents::CutsceneStarted&)
{
    ORB_CHECK(!cutsceneActive_);
    cutsceneActive_ = true;
    return Fini::Result::handled();
}

Fini::Result GameBase::react(const GameEvents::CutsceneFinished&)
{
    ORB_CHECK(cutsceneActive_);
    cutsceneActive_ = false;
    return Fini::Result::handled();
}

// Needs a model. The name set here is also what Quit looks at when it decides whether to save.
Fini::Result GameBase::react(const GameEvents::StartCutscene& event)
{
    getModel().getCutscene().setName(event.name);
    postEvent(CutsceneEvents::RefreshCutscene(true));
    return Fini::Result::handled();
}

Fini::Result GameBase::react(const GameEvents::LoadingFinished&)
{
    return Fini::Result::unhandled();
}

Fini::Result GameBase::react(const GameEvents::EndGame&)
{
    ORB_CHECK(!endGame_);
    // Processed directly rather than posted, so that location loading is stopped before the
    // archives are deleted below.
    getFsm().processEvent(GameEvents::PrepareForExit());
    // The saved game goes and the mark comes in one write of the store, so
    // that no end of the program in between loses the mark.
    if (model_)
        discardSavedGame();
    if (SerializeArchivePtr arc = openSaveArchive(gameCompletedArchive, 0))
    {
        bool completed = true;
        *arc % completed;
    }
    root_.getSerializer().flush();
    // From here saveGame writes nothing until a reset completes, so the discarded game cannot come
    // back through a later save.
    endGame_ = true;
    postEvent(GameplayEvents::ForceRemoveFade());
    postEvent(MenuStates::Events::RestartMenuMusic());
    postEvent(MenuStates::Events::OpenCredits());
    return Fini::Result::handled();
}

Fini::Result GameBase::react(const GameEvents::PrepareForExit&)
{
    if (model_)
        model_->stopLoadLocations(true);
    return Fini::Result::handled();
}
}
