#pragma once

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/system_requirements.h"
#include "game/src/snd/sound_player.h"

#include "engine/internals/engine/input_handler.h"
#include "fini/ex/abstract_state.h"
#include "fini/reaction.h"
#include "engine/internals/math/vector2.h"
#include "game/src/pc/frame_processor.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Gui
{
class GuiManager;
class Localizer;
}
class MusicPlayer;
class MusicPlayerStack;
class RenderWnd;
class Scene2d;
class SceneNode;
class SceneObject2d;
class Serializer;
class SoundThread;
class TextureInst;
template <class Target>
class AnimationSet;

namespace FsmStates
{
struct CursorDesc;

// The shared part of the top state: it owns the render system and its window,
// the profile store, the sound threads, the cursor and the managers of scenes,
// animations and fonts for as long as the game runs, keeps the player's
// settings, turns every window notification into an event processed at once,
// runs the frame step and routes its events to its three regions (0 system
// and game, 1 system dialog, 2 survey). The product's top state completes it.
class RootBase : public Fini::Ex::AbstractState<RootBase>,
                 public InputHandler,
                 public FrameProcessor,
                 public SoundPlayer
{
public:
    // One cursor of "cursors/cursors.xml"; its pictures load on first use.
    struct Cursor
    {
        std::string src;
        boost::intrusive_ptr<TextureInst> texture;
        std::optional<std::string> srcPressed;
        boost::intrusive_ptr<TextureInst> texturePressed;
        Vector2 hotspot;
        std::optional<Vector2> hotspotPressed;
        // Under the cursor object; hidden while another cursor shows.
        SceneNode* particles = nullptr;
        boost::intrusive_ptr<AnimationSet<SceneNode>> pickedItemEffect;
    };
    // What the requirements check measures; tests replace the machine's figures.
    using FiguresSource = std::function<SystemRequirements::Figures()>;

    // Posted by the constructor.
    struct EventInit : Fini::EventTyped<EventInit>
    {
    };
    // An event nothing reacts to: sending it lets the events posted outside
    // any dispatch run.
    struct EventDummy : Fini::EventTyped<EventDummy>
    {
    };

    static constexpr unsigned regionCount = 3;
    static constexpr unsigned systemDialogRegion = 1;
    // How many updates after the window became active input is still dropped.
    static constexpr int inputResumeUpdates = 2;
    // A mouse move farther than this from the first full-screen position ends the screensaver.
    static constexpr float screensaverMoveLimitSquared = 400.0f;

    static void declare(Fini::StateDesc& desc);

    ~RootBase() override;

    // Where the requirements check reads the machine's memory from; empty for
    // the machine itself. Set before the machine starts.
    static void setFiguresSource(FiguresSource source);

    void processFrame(float dt) override;
    // Lets the game prepare, then posts the quit event.
    void requestQuit();

    const FsmConfig& getConfig() const { return *config_; }
    RenderWnd& getRenderWnd() const;
    Serializer& getSerializer() const { return *serializer_; }
    // Writes what the profile store has not written yet, as the program
    // ends; the text telling the player that it could not, or none.
    std::optional<std::string> saveAtClosing();
    SoundThread& getMusicThread() const { return *musicThread_; }

    // Reads the settings of the current profile (the defaults without one)
    // and applies them.
    void loadSettings();
    // Writes the settings into the current profile and flushes the store;
    // nothing without a current profile.
    void saveSettings();
    void setWindowedMode(bool windowed);
    bool isWindowedModeAllowed() const { return windowedModeAllowed_; }
    void setTextAutoAdvanceEnabled(bool enabled);
    bool isTextAutoAdvanceEnabled() const { return textAutoAdvance_; }

    // The top player plays, the one under it pauses until it is on top again.
    void pushMusicPlaylist(const boost::intrusive_ptr<MusicPlayer>& player);
    void popMusicPlaylist(const boost::intrusive_ptr<MusicPlayer>& player);
    MusicPlayerStack& getMusicStack() const { return *musicStack_; }

    // Loads every file of the configured common folders.
    void preloadCommonResources();

    bool needShowSystemRequirementsWarning() const { return needShowSystemRequirementsWarning_; }
    void onShowSystemRequirementsWarning();
    int getNeighbourLoadingDepth() const { return neighbourLoadingDepth_; }
    // Required RAM and texture memory in megabytes; the product names its own,
    // a root that names none is never short of memory.
    virtual SystemRequirements getSystemRequirements() const { return {}; }

    // Cursors under which the system arrow shows when the custom cursor is off.
    virtual bool isIdleCursor(const CrcString& cursor) const;
    const std::map<CrcString, Cursor>& getCursors() const { return cursors_; }
    // The effect the current cursor puts on a picked-up item, or null.
    boost::intrusive_ptr<AnimationSet<SceneNode>> getPickedItemEffect() const;
    SceneObject2d* getCursorObject() const { return cursorObj_; }
    // The last mouse position the root saw, in logical pixels.
    const Vector2& getMousePos() const { return mousePos_; }
    // The development layout drawn over every screen; only with "/dev".
    Gui::GuiManager* getOverlayGui() const { return overlayGui_.get(); }
    bool isActive() const { return active_; }
    bool isInputSuspended() const { return inputSuspended_; }
    // Set and cleared by the system dialog's states.
    void setSystemDialogActive(bool active) { systemDialogActive_ = active; }
    const std::optional<CrcString>& getCurrentCursor() const { return currentCursor_; }
    bool isKeyDown(unsigned key) const { return key < keyDown_.size() && keyDown_[key]; }
    // Which text-input keyboard layout of the configuration is in use.
    std::size_t getKeyboardLayoutIndex() const { return keyboardLayoutIndex_; }
    void switchToNextTextInputKeyboardLayout();

    Fini::Result react(const EventInit& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::Quit& event);
    Fini::Result react(const FsmEvents::ForceClearCursorParticles& event);

    void onChar(RenderWnd& window, uint32_t code) override;
    void onKeyDown(RenderWnd& window, uint32_t key) override;
    void onKeyUp(RenderWnd& window, uint32_t key) override;
    void onMouseMove(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onMousePosition(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onLeftButtonDown(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onLeftButtonUp(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onRightButtonDown(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onRightButtonUp(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onMiddleButtonDown(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onMiddleButtonUp(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onMouseLeave(RenderWnd& window, uint32_t x, uint32_t y) override;
    void onActiveChanged(RenderWnd& window, bool active) override;
    void onCloseRequest(RenderWnd& window) override;

protected:
    // Opens the window with that title and loads the configuration.
    RootBase(const wchar_t* windowTitle, std::unique_ptr<FsmConfig> config);
    // The most derived class's name, for log lines.
    std::string className() const;

private:
    // A left press that some state took as the start of a drag.
    struct PendingDrag
    {
        Vector2 start;
        float elapsed = 0.0f;
        bool moved = false;
        bool pressReleased = false;
    };

    void startServices(const wchar_t* windowTitle);
    // Undoes what startServices did, also when it stopped half way.
    void stopServices();
    void openProfileStore();
    // The first failed write of the store is told, and the next only after
    // a write has succeeded in between: play goes on, and every later save
    // tries again.
    void tellFailedSave();
    void initInput();
    void initRenderStages();
    void initCursor();
    void addCursor(const CursorDesc& desc);
    void applyDefaultVolumes();
    void applyCursorPicture(Cursor& cursor, bool pressed);
    void muteSoundThreads(bool muted);
    void clearCursorParticles();
    void checkSystemRequirements();
    bool isScreensaver() const { return config_->edition_ == Edition::Screensaver; }
    bool autoPause() const { return config_->autoPauseEnabled_; }
    void onKey(int kind, uint32_t key);
    void onMouse(int kind, uint32_t x, uint32_t y);
    void advancePendingDrag(float dt);
    void updateCursor();
    void setCursor(const std::optional<CrcString>& cursor);

    std::optional<unsigned> routeUpdate(unsigned i, const Fini::Event& event);
    std::optional<unsigned> routeRender(unsigned i, const Fini::Event& event);
    std::optional<unsigned> routeInput(unsigned i, const Fini::Event& event);

    // How far start-up came, so that a failure half way undoes only what was done.
    enum class Started : int;
    Started started_;
    std::unique_ptr<FsmConfig> config_;
    RenderWnd* renderWnd_ = nullptr;
    // The GUI's localizer before the root put the string table's in its place.
    boost::intrusive_ptr<Gui::Localizer> previousLocalizer_;
    bool windowedModeAllowed_ = true;
    bool textAutoAdvance_ = true;
    std::unique_ptr<Serializer> serializer_;
    bool saveFailureTold_ = false;
    std::unique_ptr<SoundThread> musicThread_;
    std::unique_ptr<MusicPlayerStack> musicStack_;
    bool needShowSystemRequirementsWarning_ = false;
    int neighbourLoadingDepth_ = 1;
    std::map<CrcString, Cursor> cursors_;
    std::unique_ptr<Scene2d> sceneCursor_;
    SceneObject2d* cursorObj_ = nullptr;
    std::unique_ptr<Gui::GuiManager> overlayGui_;
    std::array<bool, 256> keyDown_{};
    bool leftButtonDown_ = false;
    bool rightButtonDown_ = false;
    Vector2 mousePos_;
    std::optional<PendingDrag> pendingDrag_;
    std::optional<Vector2> screensaverOrigin_;
    bool active_ = true;
    bool inputSuspended_ = false;
    std::optional<int> inputResumeCountdown_;
    bool systemDialogActive_ = false;
    bool processingUpdate_ = false;
    bool processingRender_ = false;
    std::optional<CrcString> currentCursor_;
    // Left and right button as last applied to the cursor.
    std::pair<bool, bool> cursorButtons_{false, false};
    std::size_t keyboardLayoutIndex_ = 0;
    // Numpad multiply with the development switch: every frame sleeps a while.
    static bool slowRender_;
    static FiguresSource figuresSource_;
};
}
