#pragma once

#include "game/src/fsm/fsm_journal_base.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/journal_mode_type.h"
#include "game/src/spec/journal/journal_resource_groups.h"
#include "game/src/spec/journal/modes/journal_mode_host.h"

#include "engine/internals/engine/draw_signature.h"
#include "engine/internals/engine/render_target_on_demand.h"
#include "fini/ex/state_impl.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class Sound;
class Texture;

namespace Gamecore
{
class Journal;
}

namespace Gui
{
class Button;
class Image;
}

namespace FsmStates
{
class Game;
class JournalMode;
class JournalModeGoals;
class JournalModeMap;
class JournalModeStory;
class Root;

// The journal for the whole of gameplay, shut or open: the book's layout
// "maps/_common.gui", the three mode screens, each drawing into its own
// render target shown on a page image, the bookmarks that turn to the other
// modes and glow for news, the resource groups that keep what the pages
// show loaded, and the mode shown. Its states below run the opening,
// closing and the open book.
class Journal : public Fini::Ex::DefaultState<Gameplay, Journal, Gameplay::JournalRegion, JournalBase>,
                public JournalModeHost
{
public:
    static constexpr const char* layout = "maps/_common.gui";
    static constexpr const char* guiName = "journal_gui_base";
    static constexpr std::array<const char*, 3> renderTargetNames{"/rtt_journal_mode_map", "/rtt_journal_mode_goals",
                                                                  "/rtt_journal_mode_story"};
    static constexpr std::array<const char*, 3> pageImageIds{"mode_map", "mode_goals", "mode_story"};
    static constexpr std::array<const char*, 3> bookmarkIds{"btn_map", "btn_goals", "btn_story"};
    static constexpr std::array<JournalModeType, 3> modeOrder{JMT_Map, JMT_Goals, JMT_Story};

    Journal();
    ~Journal() override;

    static void declare(Fini::StateDesc& desc);

    // Null, after the logged check, for a value outside the three modes.
    JournalMode* getMode(JournalModeType type) const;
    JournalModeMap& getMapMode() const { return *mapMode_; }
    JournalModeGoals& getGoalsMode() const { return *goalsMode_; }
    JournalModeStory& getStoryMode() const { return *storyMode_; }

    JournalModeType getCurrentModeType() const { return currentMode_; }
    // Writes the mode into the model and enables its screen alone.
    void setCurrentMode(JournalModeType type);
    // Only the current mode's screen stays enabled: a book shut during a
    // switch keeps the target's screen enabled otherwise.
    void enableCurrentModeOnly();
    // Null when the layout lacks it or the type is none of the three.
    Gui::Image* getModeWidget(JournalModeType type) const;
    Gui::Button* getModeButton(JournalModeType type) const;
    Gui::Button* getCloseButton() const { return closeButton_; }
    // The screens' render targets are made, and put on their pages, the
    // first time any of them is asked for: the book is drawn, or a caller
    // asks. A game whose journal stays shut does without them.
    Texture& getRenderTarget(JournalModeType type);
    bool isMapModeAvailable() const;

    // From the start of an opening to the end of the closing.
    bool isShown() const override { return shown_; }
    void setShown(bool shown) { shown_ = shown; }
    float getOpeningProgress() const { return openingProgress_; }
    // A value outside 0..1 is a failed check and stored all the same.
    void setOpeningProgress(float progress);

    Gamecore::Journal& getJournalModel() const;
    Root& getRoot() const { return *root_; }
    const JournalResourceGroups& getResourceGroups() const { return resourceGroups_; }

    // Bit 1 the current group, 2 the neighbour group, 4 the map-hover group.
    void refreshResourceGroups(unsigned mask);
    // Page images of the enabled screens, bookmarks of the other modes, glows.
    void refreshModeWidgets();
    // Glows on shown bookmarks whose mode has news, except the excluded one.
    void refreshBookmarkGlows(const Gui::Button* excluded);
    // Loads what the groups hold at once, so that no page shows half loaded.
    void preloadTextures();
    // The map screen shows the player's place again.
    void refreshLocationMap();
    void saveWidgetPointers();
    // On by default: each page is laid on the book only where its screen
    // drew, since the rest of the target is transparent and blends to
    // nothing. Off, the pages show their targets whole (the same pixels).
    void setPagesCropped(bool cropped);

    Gamecore::SpecModel& getModeModel() const override;
    const JournalConfig& getModeJournalConfig() const override;
    void processModeEvent(const Fini::Event& event) override;

    void onGuiReloaded(Gui::GuiManager& manager) override;

    Fini::Result react(const FsmEvents::RenderToTexture& event);
    Fini::Result react(const GameplayEvents::NotifyLocationChanged& event);
    Fini::Result react(const JournalEvents::SwitchMap& event);
    Fini::Result react(const JournalEvents::SwitchMode& event);
    Fini::Result react(const JournalEvents::SwitchStoryPage& event);
    Fini::Result react(const JournalEvents::Refresh& event);
    // Each of the journal's own notifications plays its sound.
    template <class Notification>
    Fini::Result react(const Notification& notification);

protected:
    void beforeUpdate(float dt) override;
    void afterUpdate(float dt) override;

private:
    // The screen the resource groups serve: while shown and switching, the
    // one being switched to.
    JournalMode& resourceTarget() const;
    void applyOpeningProgress();
    bool hasNews(JournalModeType type) const;
    void loadSounds();
    // The page shows its screen's target, once the target is made.
    void showTargetOnPage(JournalModeType type);
    // The page covers what its screen last drew into the target, or all of
    // the target when that is not known or the page is not the target's size.
    void cropPage(JournalModeType type);

    // Where a page image lies uncropped, as its layout places it; a page
    // sized by its picture is left as it is.
    struct PageFrame
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool sized = false;
        // The part of the target the page was last laid over.
        std::optional<DrawSignature::Area> laid;
    };

    Game* game_;
    Root* root_;
    bool shown_ = false;
    JournalModeType currentMode_;
    std::array<RenderTargetOnDemand, 3> renderTargets_{RenderTargetOnDemand(renderTargetNames[0], TF_A8R8G8B8),
                                                       RenderTargetOnDemand(renderTargetNames[1], TF_A8R8G8B8),
                                                       RenderTargetOnDemand(renderTargetNames[2], TF_A8R8G8B8)};
    JournalResourceGroups resourceGroups_;
    Gui::GuiManager* guiBase_ = nullptr;
    std::unique_ptr<JournalModeMap> mapMode_;
    std::unique_ptr<JournalModeGoals> goalsMode_;
    std::unique_ptr<JournalModeStory> storyMode_;
    float openingProgress_ = 0.0f;
    std::array<Gui::Image*, 3> pageImages_{};
    std::array<PageFrame, 3> pageFrames_{};
    bool pagesCropped_ = true;
    std::array<Gui::Button*, 3> bookmarks_{};
    Gui::Button* closeButton_ = nullptr;
    // Held loaded: a sound still loading when it is played plays nothing.
    std::vector<boost::intrusive_ptr<Sound>> sounds_;
};
}
