#pragma once

#include "game/src/fsm/journal_mode_type.h"

#include "engine/internals/engine/draw_signature.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Texture;
struct JournalConfig;

namespace Gamecore
{
class Journal;
class MapMarkerConfig;
class SpecModel;
}

namespace Gui
{
class GuiManager;
}

namespace FsmStates
{
class JournalModeHost;

// One screen of the open journal: layouts filled from the journal model and
// the maps, drawn into a texture that the journal puts on its pages. Only
// the enabled screen is updated and drawn.
class JournalMode
{
public:
    using GuiVisitor = std::function<void(Gui::GuiManager&)>;

    JournalMode(JournalModeType type, JournalModeHost& host);
    JournalMode(const JournalMode&) = delete;
    JournalMode& operator=(const JournalMode&) = delete;
    virtual ~JournalMode();

    // Set and cleared by the journal.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    void update(float seconds);
    // Into frame 0 of the target, cleared first, every layout after the
    // first over a cleared depth; nothing without a frame. A target still
    // holding what the layouts show now is left as it is.
    void render(Texture& target);
    // How many times render drew into its target.
    unsigned getDrawCount() const { return drawCount_; }
    // The pixels of the target its last drawing may have changed: the rest
    // holds the clear's transparent black. None before the first drawing.
    const std::optional<DrawSignature::Area>& getDrawnArea() const { return drawnArea_; }

    // Every layout of the screen, bottom first: what render draws.
    virtual void forEachGui(const GuiVisitor& visitor) = 0;
    // Re-reads the journal model.
    virtual void refresh() = 0;
    // Load the layouts shown (current) or reachable next (neighbour) and free
    // them at once, so that their pictures join the calling thread's groups.
    virtual void loadCurrentResources() = 0;
    virtual void loadNeighbourResources() = 0;

protected:
    virtual void updateImpl(float seconds) = 0;

    Gamecore::SpecModel& getModel() const { return *model_; }
    Gamecore::Journal& getJournal() const;
    const JournalConfig& getJournalConfig() const { return *journalConfig_; }
    JournalModeHost& getHost() const { return *host_; }
    std::string className() const;

    // The marker an entry of the journal's lists names; none, logged, when
    // its map's file lacks it (a file that failed to read).
    const Gamecore::MapMarkerConfig* findListedMarker(int mapId, const std::string& name) const;

    // Skips a layout that is not there.
    static void updateGui(Gui::GuiManager* gui, float seconds);
    // Creates the layout and frees it at once.
    static void loadLayoutResources(const std::string& path);
    // While the book shows, what build makes loads its pictures at once, and
    // the frame timer forgets the time taken: a page never shows half drawn.
    void buildAtOnce(const std::function<void()>& build) const;
    // A page or details layout, built so.
    std::unique_ptr<Gui::GuiManager> createPage(const std::string& name, const std::string& path) const;
    // The page's "completed" stamp, where it has one.
    static void showCompleted(Gui::GuiManager& page, bool shown);
    static void hideCompleted(Gui::GuiManager& page);

private:
    JournalModeType type_;
    JournalModeHost* host_;
    Gamecore::SpecModel* model_;
    const JournalConfig* journalConfig_;
    bool enabled_ = false;
    // What the target was last drawn with, and its pixels' version then.
    DrawSignature drawn_;
    DrawSignature next_;
    const void* drawnTarget_ = nullptr;
    std::uint64_t drawnTargetVersion_ = 0;
    std::optional<DrawSignature::Area> drawnArea_;
    unsigned drawCount_ = 0;
};
}
