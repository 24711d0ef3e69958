#pragma once

#include "fini/event.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/modes/journal_mode_host.h"
#include "game/src/spec/spec_config_records.h"

#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Gui
{
class GuiManager;
class Widget;
}

namespace JournalModesTest
{
// The journal that owns the screens under test: a product model of its own
// (its journal reads the maps of whatever is mounted when it is made), the
// marker looks of the sample configuration, a shown flag, and the names of
// the events processed at once, with a hook run for each.
class TestHost : public FsmStates::JournalModeHost
{
public:
    TestHost();
    ~TestHost() override;

    Gamecore::SpecModel& getModeModel() const override { return *model_; }
    const JournalConfig& getModeJournalConfig() const override { return config_; }
    bool isShown() const override { return shown; }
    void processModeEvent(const Fini::Event& event) override;

    Gamecore::Journal& journal() const { return model_->getJournal(); }
    // A location of the model on that map under that map-location name
    // ("none" for no map), made the player's location.
    void placePlayer(const std::string& map, const std::string& mapLocation);

    bool shown = true;
    std::vector<std::string> processed;
    std::function<void(const std::string&)> onProcessed;
    JournalConfig config_;

private:
    std::unique_ptr<Gamecore::SpecModel> model_;
};

// Files written into a fresh folder mounted above the sample data for one
// test, so that a test's maps and layouts stand in for the sample's.
class OverlayFolder
{
public:
    OverlayFolder();
    ~OverlayFolder();
    OverlayFolder(const OverlayFolder&) = delete;
    OverlayFolder& operator=(const OverlayFolder&) = delete;

    void write(const std::string& path, std::string_view text) const;

private:
    TemporaryFolder folder_;
};

// The render world with the sample data, its strings and their localizer, a
// fresh log and synchronous loading for each test.
class ModesTest : public testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    ModesTest();

    static std::vector<std::string> errors();
    template <class W>
    static W* find(Gui::GuiManager& gui, const char* id);
    template <class W>
    static W* findIn(Gui::Widget& parent, const char* id);

    LogCapture& log_ = LogCapture::instance();
};

// A map file with the picture and the first locations of the sample map
// (the house: "yard" at 242,290 and "attic" at 452,140) and the markers.
std::string mapFile(int mapId, std::string_view markers);

// The house's markers of the tests: goals "goal_a" (with a page and details),
// "goal_b" (a page, standing in the attic), "goal_c" (of an undefined
// subtype), "goal_d" (a page that is missing), and story notes "story_a" and
// "story_c" with pages and "story_b" without.
inline constexpr const char* houseMarkers =
    R"(<marker name="goal_a" tip="journal_map/present_days/goal_gate" type="goal" location="yard" x="300" y="350")"
    R"( zoom="01_present_days/pages/goal_gate.gui" details="01_present_days/markers/goal_gate.gui"/>)"
    R"(<marker name="goal_b" tip="journal_map/present_days/goal_beam_shard" type="goal" location="attic" x="500")"
    R"( y="200" zoom="01_present_days/pages/goal_beam_shard.gui"/>)"
    R"(<marker name="goal_c" tip="journal_map/present_days/goal_desk_shard" type="goal" location="yard" x="350")"
    R"( y="380" subtype="1"/>)"
    R"(<marker name="goal_d" tip="journal_map/present_days/goal_lens" type="goal" location="yard" x="360" y="390")"
    R"( zoom="01_present_days/pages/missing.gui"/>)"
    R"(<marker name="story_a" tip="journal_map/present_days/note_stool" type="story" location="yard" x="260")"
    R"( y="330" zoom="01_present_days/pages/note_stool.gui"/>)"
    R"(<marker name="story_b" tip="journal_map/present_days/note_cellar" type="story" location="attic" x="520")"
    R"( y="220"/>)"
    R"(<marker name="story_c" tip="journal_map/present_days/note_cellar" type="story" location="yard" x="270")"
    R"( y="400" zoom="01_present_days/pages/note_cellar.gui"/>)";

// The maps above the sample's: the house with the test's markers, the
// others with their locations only; a host made after them.
class JournalTest : public ModesTest
{
protected:
    explicit JournalTest(std::string_view house = houseMarkers);

    Gamecore::Map& map(int id = 0) const { return host_->journal().getMap(id); }

    OverlayFolder overlay_;
    std::unique_ptr<TestHost> host_;
};
}

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"

namespace JournalModesTest
{
template <class W>
W* ModesTest::find(Gui::GuiManager& gui, const char* id)
{
    return findIn<W>(gui.getRootWidget(), id);
}

template <class W>
W* ModesTest::findIn(Gui::Widget& parent, const char* id)
{
    return dynamic_cast<W*>(parent.findWidget(CrcString(id), false));
}
}
