// The point finder on a section of its own beside the sample yard: objects
// overlapping, with holes, too small for a coarse look, hidden, inert and
// covered, where the middle of an object's picture or any of its texels
// would click something else or nothing.
#include "game/testing/player/point_finder.h"

#include "game/testing/harness_steps.h"

#include "engine/internals/engine/tests/image_encoders.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace PointFinderTests
{
using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreObject;

constexpr std::uint32_t opaque = 0xFFFFFFFFu;
constexpr std::uint32_t clear = 0x00FFFFFFu;

// The sample data with a section "board" added to the yard.
class BoardData
{
public:
    BoardData()
    {
        std::filesystem::copy(std::filesystem::path(ORB_GAME_DATA_DIR) / "resources", resources(),
                              std::filesystem::copy_options::recursive);
        writePicture("square.tga", 128, [](int, int) { return opaque; });
        // A frame 24 texels wide round a clear middle.
        writePicture("ring.tga", 128, [](int x, int y) {
            const bool inBand = x < 24 || y < 24 || x >= 104 || y >= 104;
            return inBand ? opaque : clear;
        });
        // Two texels square, too small for a coarse grid to meet.
        writePicture("speck.tga", 64,
                     [](int x, int y) { return x >= 6 && x <= 7 && y >= 6 && y <= 7 ? opaque : clear; });
        writePicture("glass.tga", 64, [](int, int) { return clear; });
        write("scenes/yard/board.xml", "<explore name='board'>" + boardObjects() + "</explore>");
        addBoardToYard();
    }

    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    static std::string sprite(const char* picture, int x, int y, int z)
    {
        return std::string("<texture src='/scenes/yard/board/") + picture + "'/><position x='" + std::to_string(x) +
               "' y='" + std::to_string(y) + "' z='" + std::to_string(z) + "'/>";
    }

    static std::string object(const char* name, const std::string& state, const std::string& stateAttributes = "")
    {
        return std::string("<object name='") + name + "'><state name='s'" + stateAttributes + ">" + state +
               "</state></object>";
    }

    // Nearer objects have the smaller z.
    static std::string boardObjects()
    {
        return
            // The front square hides the back one's right half and middle.
            object("back", sprite("square.tga", 100, 100, 5)) + object("front", sprite("square.tga", 164, 100, 1)) +
            // Wholly behind the back square.
            object("covered", sprite("ring.tga", 100, 100, 8)) +
            // The plate shows only through the ring's middle.
            object("ring", sprite("ring.tga", 400, 100, 1)) + object("plate", sprite("square.tga", 400, 100, 5)) +
            // Too small for the coarse grid's points.
            object("speck", sprite("speck.tga", 700, 500, 1)) +
            // Clear texels that count, being picked by their geometry.
            object("glass", "<intersect with='geometry'/>" + sprite("glass.tga", 600, 300, 1)) +
            object("inert", sprite("square.tga", 100, 400, 1), " interactive='false'") + object("hidden", "");
    }

    void writePicture(const std::string& name, int size, const std::function<std::uint32_t(int, int)>& argb) const
    {
        const std::vector<std::uint8_t> bytes =
            TestImages::encodeArgbTga(static_cast<std::uint16_t>(size), static_cast<std::uint16_t>(size), argb);
        std::filesystem::create_directories(resources() / "scenes/yard/board");
        std::ofstream(resources() / "scenes/yard/board" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    void write(const std::string& path, const std::string& text) const
    {
        std::ofstream(resources() / path, std::ios::binary) << text;
    }

    void addBoardToYard() const
    {
        const std::filesystem::path yard = resources() / "scenes/yard.loc";
        std::ifstream in(yard, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string sections = "<sections>";
        const std::size_t at = text.find(sections);
        if (at == std::string::npos)
            throw std::runtime_error("the yard lists no sections");
        text.insert(at + sections.size(), "<explore name='board' src='yard/board.xml'/>");
        write("scenes/yard.loc", text);
    }

    std::filesystem::path resources() const { return folder_.path() / "resources"; }

    TemporaryFolder folder_;
};

// A new game on the board data, the board's view built.
class PointFinderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        data_ = std::make_unique<BoardData>();
        game_ = std::make_unique<GameHarness>(GameHarness::Options{.dataFolder = data_->folder()});
    }

    static void TearDownTestSuite()
    {
        board_ = nullptr;
        game_.reset();
        data_.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(board_ || startOnBoard());
        EXPECT_EQ(Harness::errors(*game_), "");
    }

    static bool startOnBoard()
    {
        GameHarness& game = *game_;
        if (!Harness::reachMainMenu(game))
            return false;
        Harness::clickMenuButton(game, "button_start_game");
        const auto board = [&]() -> Explore* {
            Gamecore::LocationBase* yard = Harness::gameState(game).getModel().findLocation("yard");
            Gamecore::Section* section = yard ? yard->getSection("board") : nullptr;
            return section && section->isViewInited() && section->isLoaded() ? section->getExplore() : nullptr;
        };
        if (!Harness::stepUntil(game, [&] { return board() != nullptr; }))
            return false;
        board_ = board();
        return true;
    }

    static const ExploreObject& object(const char* name)
    {
        const ExploreObject* found = board_->getObject(name);
        if (!found)
            throw std::runtime_error(std::string("no object ") + name);
        return *found;
    }

    static std::string pickedAt(int x, int y)
    {
        const ExploreObject* picked = board_->pickObject(static_cast<unsigned>(x), static_cast<unsigned>(y));
        return picked ? picked->getName() : "none";
    }

    static inline std::unique_ptr<BoardData> data_;
    static inline std::unique_ptr<GameHarness> game_;
    static inline Explore* board_ = nullptr;
};

TEST_F(PointFinderTest, ThePointFoundIsPickedAsThatObjectWellInsideIt)
{
    struct Case
    {
        const char* object;
        // The pick agrees this far round the point.
        int margin;
    };
    const Case cases[] = {
        {"back", 8}, {"front", 8}, {"ring", 8}, {"plate", 8}, {"speck", 0}, {"glass", 8},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.object);
        const std::optional<Player::SectionPoint> point = Player::findPoint(*board_, object(testCase.object));
        ASSERT_TRUE(point);
        for (const int dy : {-testCase.margin, 0, testCase.margin})
            for (const int dx : {-testCase.margin, 0, testCase.margin})
                EXPECT_EQ(pickedAt(point->x + dx, point->y + dy), testCase.object)
                    << point->x << "," << point->y << " moved by " << dx << "," << dy;
    }
}

TEST_F(PointFinderTest, TheFixtureDefeatsTheNaiveChoices)
{
    // The middles of the back square's, the ring's and the speck's pictures,
    // and the covered object's texels, click something else or nothing.
    EXPECT_EQ(pickedAt(164, 164), "front");
    EXPECT_EQ(pickedAt(464, 164), "plate");
    EXPECT_EQ(pickedAt(108, 108), "back");
    EXPECT_EQ(pickedAt(732, 532), "none");
}

TEST_F(PointFinderTest, NoPointForAnObjectThePickNeverReturns)
{
    for (const char* name : {"covered", "inert", "hidden"})
        EXPECT_FALSE(Player::findPoint(*board_, object(name))) << name;
}
}
