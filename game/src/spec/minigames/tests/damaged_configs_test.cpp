// Every mini-game over its shipped configuration damaged three ways: the file
// does not load, and a saved record read under it is kept as it was.
#include "game/src/spec/minigames/tests/sample_config_text.h"
#include "game/src/spec/minigames/tests/shipped_minigames.h"

#include "game/src/gamecore/puzzle_config.h"
#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"

#include <physfs.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace MinigameSample
{
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShippedMinigame; otherwise gtest falls back on its own way of printing the parameter.
void PrintTo(const ShippedMinigame& minigame, std::ostream* out)
{
    *out << minigame.registryName;
}
}

namespace DamagedConfigTests
{
using Bytes = std::vector<std::uint8_t>;

const std::string damagedPath = "/damaged/config.xml";

// The model's record, cut to the bytes written, so that two records can be compared with a plain
// ==.
Bytes saved(Gamecore::PuzzleModel& model)
{
    Bytes bytes;
    std::uint32_t used = 0;
    {
        // The block ends the archive before the buffer it writes to is resized.
        SerializeArchiveBinVecSaving arc(bytes, 256, used);
        arc % model;
    }
    bytes.resize(used);
    return bytes;
}

void load(Gamecore::PuzzleModel& model, const Bytes& bytes)
{
    SerializeArchiveBinVecLoading arc(bytes);
    arc % model;
}

using MinigameSample::ShippedMinigame;
using MinigameSample::shippedMinigames;

class DamagedConfigTest : public GamecoreTest::MinigameTest, public ::testing::WithParamInterface<ShippedMinigame>
{
protected:
    const Gamecore::PuzzleDescBase& desc() const { return *Gamecore::PuzzleDescBase::find(GetParam().registryName); }

    // The model over the game's shipped configuration, and that file's text.
    std::unique_ptr<Gamecore::PuzzleModel> shipped(std::string& text)
    {
        const std::string path = std::string("/minigames/") + GetParam().file;
        text = MinigameSample::sampleText(path);
        // The sample data is mounted only while the model is made, which is when the configuration
        // is read. Models made later in a test then find the test's own folder without the shipped
        // files beside it.
        EXPECT_NE(PHYSFS_mount(ORB_SAMPLE_DATA_DIR, nullptr, 1), 0);
        std::unique_ptr<Gamecore::PuzzleModel> model = desc().createModel(game_->model, path);
        PHYSFS_unmount(ORB_SAMPLE_DATA_DIR);
        return model;
    }
};

TEST_P(DamagedConfigTest, DoesNotLoadAndLeavesTheSavedRecordAsItWas)
{
    // Checked first because desc() dereferences this result.
    ASSERT_NE(Gamecore::PuzzleDescBase::find(GetParam().registryName), nullptr);
    std::string text;
    const std::unique_ptr<Gamecore::PuzzleModel> played = shipped(text);
    // With no text, the first damage below would be the same as the second.
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(played->getConfig().isLoaded());
    // A record the damaged configuration could not hold: played on, not finished.
    played->skip();
    played->setSkipProgress(0.5f);
    const Bytes record = saved(*played);

    const struct
    {
        const char* name;
        std::string text;
    } damages[] = {
        {"cut in half", text.substr(0, text.size() / 2)},
        {"empty", ""},
        {"without its required elements", "<config/>"},
    };
    for (const auto& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        folder_.write(damagedPath, damage.text);
        // All the damages are written to one path, so the log is cleared to count only what the
        // next model reports.
        log_.clear();
        const std::unique_ptr<Gamecore::PuzzleModel> model = desc().createModel(game_->model, damagedPath);
        EXPECT_FALSE(model->getConfig().isLoaded());
        EXPECT_TRUE(log_.contains(damagedPath)) << "the error names the file";

        // Without a loaded configuration there is nothing to judge the record by, so the model has
        // to take it as it is. A reset would show below as a logged message or as different bytes.
        load(*model, record);
        EXPECT_FALSE(log_.contains("does not fit its configuration")) << "not reset";
        EXPECT_FALSE(model->isFinished());
        EXPECT_EQ(saved(*model), record) << "saved again as it was read";
    }
}

using AbsurdPositionTest = DamagedConfigTest;

// The fixture is the same class under another name, which gives this test a suite of its own, so
// that it can be run over fewer games than the one above.
TEST_P(AbsurdPositionTest, IsTheConfigurationsError)
{
    std::string text;
    shipped(text);
    // The leading space keeps attributes that merely end in x, such as max, from matching. Only
    // the first position in the file is changed.
    const std::size_t at = text.find(" x=\"");
    ASSERT_NE(at, std::string::npos);
    // The pattern is four characters long, so the value starts at at + 4 and runs to the next
    // quote: x="120" becomes x="1e30". That is still a finite float, so a check for finite numbers
    // alone would let it through.
    const std::size_t value = at + 4;
    folder_.write(damagedPath, text.replace(value, text.find('"', value) - value, "1e30"));
    log_.clear();
    const std::unique_ptr<Gamecore::PuzzleModel> model = desc().createModel(game_->model, damagedPath);
    EXPECT_FALSE(model->getConfig().isLoaded());
    EXPECT_TRUE(log_.contains(damagedPath)) << "the error names the file";
}

// The games whose shipped configuration places something by an "x".
std::vector<ShippedMinigame> placingMinigames()
{
    // A file that cannot be read gives an empty text, so its game is left out of this list.
    std::vector<ShippedMinigame> placing;
    for (const ShippedMinigame& minigame : shippedMinigames)
        if (MinigameSample::sampleText(std::string("/minigames/") + minigame.file).find(" x=\"") != std::string::npos)
            placing.push_back(minigame);
    return placing;
}

std::string nameOf(const ::testing::TestParamInfo<ShippedMinigame>& info)
{
    // gtest accepts only letters, digits and underscores here, and no name twice in a suite, so
    // registry names must keep to that.
    return info.param.registryName;
}

INSTANTIATE_TEST_SUITE_P(EveryMinigame, DamagedConfigTest, ::testing::ValuesIn(shippedMinigames), nameOf);
INSTANTIATE_TEST_SUITE_P(Placing, AbsurdPositionTest, ::testing::ValuesIn(placingMinigames()), nameOf);
}
