#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_events.h"

#include "engine/internals/sound/sound_stream_handle.h"

#include "engine/internals/engine/render_target_on_demand.h"
#include "fini/ex/abstract_state.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class MusicPlayer;
class MusicPlaylist;
class SerializeArchive;
class Serializer;
class SoundThread;
class Texture;
class TextureFrame;
namespace Gamecore
{
class Model;
namespace Sections
{
class ExploreObject;
class ExploreObjectHandle;
}
}

namespace FsmStates
{
class GameScriptContext;
class ScriptSfxOwner;
class RootBase;

// The shared part of the Game state: it owns the game in progress (the model
// and the script context it runs in), saves it into the current profile and
// reads it back, replaces the model through the reset chain, keeps the looped
// sounds and named playlists that outlive a location, and knows whether the
// game is paused. The product's Game state completes it.
//
// Regions: 0 holds NotInited (default), Loading and the gameplay state;
// 1 holds the menu. Input is offered to the menu first.
class GameBase : public Fini::Ex::AbstractState<GameBase>
{
public:
    static constexpr std::int32_t dataVersion = 56;
    // The main archive's version.
    static constexpr std::int32_t mainArchiveVersion = dataVersion << 5;
    static constexpr const char* lastPlayedEditionArchive = "last_played_edition";
    static constexpr const char* loopedSoundsArchive = "looped_sounds";
    static constexpr const char* gameCompletedArchive = "game_completed";
    static constexpr float mainMusicForcedFadeOut = 2.0f;

    static void declare(Fini::StateDesc& desc);

    ~GameBase() override;

    // The number of post-release save updates this build knows.
    virtual unsigned getReleaseVersion() const = 0;

    bool isGameInitialized() const;
    bool isMainMenuGameLoaded() const;
    Gamecore::Model& getModel() const;
    bool hasModel() const { return model_ != nullptr; }
    GameScriptContext& getScriptContext() const { return *scriptContext_; }
    RootBase& getRoot() const { return root_; }
    // The location the player is in, while one exists.
    ScriptSfxOwner* getScriptSfxOwner() const { return scriptSfxOwner_; }
    void setScriptSfxOwner(ScriptSfxOwner* owner) { scriptSfxOwner_ = owner; }

    // Saving and loading in the current profile.
    void saveGame();
    bool loadGame();
    bool isLoadGamePossible() const;
    // unreadable, when given, is set when the stored edition cannot be read.
    bool isSaveCompatibleWithCurrentEdition(bool* unreadable = nullptr) const;
    bool isSaveCompatibleWithCurrentReleaseVersion() const;
    bool isGameCompleted() const;
    unsigned getSavedUpdateCount() const;
    void deleteSavedGame();
    void saveMainArchive();
    bool loadMainArchive();
    // Posts the first step of the reset chain.
    void resetGame(const std::string& rootPath, bool newGame);
    // Gives the game up and goes back to the main-menu game with the
    // corrupted-save message, whose OK opens the main menu.
    void exitAsCorrupted();
    // Set by the survey screen's script function.
    void setSavingAllowed(bool allowed) { savingAllowed_ = allowed; }

    // Looped sounds that outlive a location.
    bool playLoopedSound(const std::string& file, const std::string& name, bool environment, float fadeIn);
    bool stopLoopedSound(const std::string& name, float fadeOut);
    bool hasLoopedSound(const std::string& name) const;
    // The stream of either map; null when neither holds the name.
    SoundStreamHandle findLoopedSound(const std::string& name) const;
    void stopAllLoopedSounds();
    void pauseAllLoopedSounds();
    void unpauseAllLoopedSounds();
    void saveLoopedSounds(SerializeArchive& arc);
    void loadLoopedSounds(SerializeArchive& arc);
    bool areLoopedSoundsHeld() const { return loopedSoundsHeld_; }
    void setLoopedSoundsHeld(bool held) { loopedSoundsHeld_ = held; }

    // Music.
    void setMusicPlaylist(const boost::intrusive_ptr<MusicPlaylist>& playlist);
    void playNamedMusicPlaylist(const std::string& name, const boost::intrusive_ptr<MusicPlaylist>& playlist);
    void stopNamedMusicPlaylist(const std::string& name);
    void stopAllNamedMusicPlaylists();
    MusicPlayer& getMainMusicPlayer() const { return *mainMusicPlayer_; }
    // Null when there is no player of that name.
    MusicPlayer* findNamedMusicPlayer(const std::string& name) const;

    // The location's cross-fade captures: the current one and the one before,
    // each made when first drawn into; the location swaps them.
    Texture& getCurrentCrossfadeRTT();
    TextureFrame& getCurrentCrossfadeRTTFrame();
    void swapCrossfadeRTT() { std::swap(crossfadeRTT_[0], crossfadeRTT_[1]); }

    bool isPaused() const;
    // The player's pause and the pause menu, apart from the model's own count.
    bool isPauseFlagSet() const { return paused_; }
    bool isPauseMenuActive() const { return pauseMenuActive_; }
    bool isCutsceneActive() const { return cutsceneActive_; }
    bool isEndGame() const { return endGame_; }
    // Set while the loading screen shows.
    bool isLoading() const { return loading_; }
    void setLoading(bool loading) { loading_ = loading; }
    // The menu's once-per-run messages: no sound device, and a saved game
    // of another version (shown again after a profile change).
    bool isNoSoundMessageShown() const { return noSoundMessageShown_; }
    void onShowNoSoundMessage();
    bool isBadVersionShown() const { return badVersionShown_; }
    void setBadVersionShown(bool shown) { badVersionShown_ = shown; }
    // Per frame, from the gameplay state.
    void updateModel(float dt);

    Fini::Result react(const FsmEvents::Quit& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const GameEvents::GotoObjectState& event);
    Fini::Result react(const GameEvents::StartObjectTimer& event);
    Fini::Result react(const GameEvents::DiscardObjectTimer& event);
    Fini::Result react(const GameEvents::DiscardAllObjectTimers& event);
    Fini::Result react(const GameEvents::SetObjectCursor& event);
    Fini::Result react(const GameEvents::SetObjectTooltip& event);
    Fini::Result react(const GameEvents::GameResetChain_0_ShutdownGameplay& event);
    Fini::Result react(const GameEvents::GameResetChain_1_ResetModel& event);
    Fini::Result react(const GameEvents::Pause& event);
    Fini::Result react(const GameEvents::Unpause& event);
    Fini::Result react(const GameEvents::CutsceneStarted& event);
    Fini::Result react(const GameEvents::CutsceneFinished& event);
    Fini::Result react(const GameEvents::StartCutscene& event);
    Fini::Result react(const GameEvents::LoadingFinished& event);
    Fini::Result react(const GameEvents::EndGame& event);
    Fini::Result react(const GameEvents::PrepareForExit& event);

protected:
    // Makes the script context the game's scripts run in; it keeps this
    // state, so it is made once the state's own members exist.
    using ScriptContextFactory = std::unique_ptr<GameScriptContext> (*)(GameBase& game);
    explicit GameBase(ScriptContextFactory makeScriptContext);

    // The model of a game folder; the product makes its own.
    virtual std::unique_ptr<Gamecore::Model> createModel(int edition, const std::string& rootPath);
    // Product data after the model.
    virtual void loadExtra(Serializer& serializer) {}
    virtual void saveExtra(Serializer& serializer) {}
    virtual void serializePostReleaseUpdate(unsigned updateIndex, SerializeArchive& arc) = 0;
    virtual void initPostReleaseUpdate(unsigned updateIndex) = 0;
    virtual void applyPostReleaseUpdate(unsigned updateIndex) = 0;

private:
    // Drops the saved game from the store in memory; the caller writes the store.
    void discardSavedGame();
    // A new model of the game folder in place of the one there was.
    void replaceModel(const std::string& rootPath);
    // For a saved game that does not load: loads the newest backup's copy
    // whose archives all load, the main one and every location's, which then
    // stands in the profile; false when none does.
    bool loadGameFromBackup(const std::string& rootPath);
    // Whether every location of the model takes its saved archive; the model
    // is initialized after it.
    bool readLocationArchives();
    // A location's saved archive did not read: the game goes on from a backup.
    void restoreFromBackup();
    // No copy of the saved game loads: the message says so, and its OK starts a
    // new game. The damaged store is kept aside by the flush that comes with it.
    void giveUpSavedGame();
    // Gives the game up and goes back to the main-menu game with the message;
    // its OK goes to the handler, else opens the main menu.
    void exitWithMessage(const char* textId, std::shared_ptr<DialogResultHandler> onOk = {});

    // Registered last: input goes to the menu first.
    std::optional<unsigned> routeInput(unsigned i, const Fini::Event& event);
    // The most derived class's name, for log lines.
    std::string className() const;
    // Null, after the failed check "arc", without a current profile.
    boost::intrusive_ptr<SerializeArchive> openSaveArchive(const std::string& name, std::int32_t version) const;
    // The configuration's edition as the number saved and handed to models.
    int getEditionNumber() const;
    void onPause();
    void onUnpause();
    SoundThread& loopedSoundThread(bool environment) const;
    // The object a request names, in the model now; none (logged) when it is gone.
    Gamecore::Sections::ExploreObject* resolve(const Gamecore::Sections::ExploreObjectHandle& object) const;

    RootBase& root_;
    std::unique_ptr<GameScriptContext> scriptContext_;
    ScriptSfxOwner* scriptSfxOwner_ = nullptr;
    std::unique_ptr<Gamecore::Model> model_;
    bool endGame_ = false;
    boost::intrusive_ptr<MusicPlayer> mainMusicPlayer_;
    struct NamedMusicPlayer
    {
        boost::intrusive_ptr<MusicPlayer> player;
        // Paused by the game's pause, resumed when it ends.
        bool paused = false;
    };

    std::map<std::string, NamedMusicPlayer> namedMusicPlayers_;
    std::map<std::string, SoundStreamHandle> loopedSoundsFx_;
    std::map<std::string, SoundStreamHandle> loopedSoundsEnv_;
    bool paused_ = false;
    bool pauseMenuActive_ = false;
    bool cutsceneActive_ = false;
    bool wasPaused_ = false;
    std::array<RenderTargetOnDemand, 2> crossfadeRTT_{RenderTargetOnDemand("crossfade_rtt_0", TF_X8R8G8B8),
                                                      RenderTargetOnDemand("crossfade_rtt_1", TF_X8R8G8B8)};
    bool savingAllowed_ = true;
    bool exitingAsCorrupted_ = false;
    // The reset under way loads the saved game from the backups alone.
    bool savedGameDamaged_ = false;
    bool loopedSoundsHeld_ = false;
    bool loading_ = false;
    bool noSoundMessageShown_ = false;
    bool badVersionShown_ = false;
};
}
