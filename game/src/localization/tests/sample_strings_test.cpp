// Every string id the sample game names, in its scripts, layouts, locations,
// cutscenes and inventory, is in its string table: a missing one would show
// the player the id itself.
#include "game/src/localization/string_base.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct IdPattern
{
    std::set<std::string> extensions;
    // The id is the first group.
    std::regex pattern;
};

// Where the data names a string id.
const std::vector<IdPattern>& idPatterns()
{
    static const std::vector<IdPattern> patterns = {
        {{".lua"},
         std::regex(
             R"re((?:messageBox|messageBoxYesNo|messageBoxPicture|showReactiveText|showReactiveTextInMousePos|)re"
             R"re(getStringNextIndex)\s*\(\s*["']([^"']+)["'])re")},
        {{".lua"}, std::regex(R"re(showReactiveTooltip\s*\([^,]+,\s*["']([^"']+)["'])re")},
        // Velto's calls: the text id is what comes before the voice's colon.
        {{".lua"}, std::regex(R"re(showVeltoMessage\s*\([^,]+,\s*["']([^"':]+))re")},
        {{".xml"}, std::regex(R"re(\btip="([^"]+)")re")},
        {{".gui", ".xml"}, std::regex(R"re(\$\(([^)]+)\)\$)re")},
        {{".loc", ".xml"}, std::regex(R"re(\btooltip="([^"]+)")re")},
        {{".xml"}, std::regex(R"re(<text\b[^>]*\bid="([^"]+)")re")},
        {{".xml"}, std::regex(R"re(<tooltip_text\b[^>]*\bid="([^"]+)")re")},
    };
    return patterns;
}

std::string contentsOf(const fs::path& file)
{
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

class SampleStrings : public ::testing::Test
{
protected:
    SampleStrings()
    {
        log_.clear();
        EXPECT_NE(PHYSFS_init(nullptr), 0);
        EXPECT_NE(PHYSFS_mount(resources_.c_str(), nullptr, 1), 0);
        StringBase::initialize();
    }
    ~SampleStrings() override
    {
        StringBase::shutdown();
        PHYSFS_deinit();
    }

    LogCapture& log_ = LogCapture::instance();
    const fs::path resources_ = fs::path(ORB_GAME_DATA_DIR) / "resources";
};

TEST_F(SampleStrings, EveryIdTheDataNamesIsInTheTable)
{
    const StringBase& table = *StringBase::instance();
    std::set<std::string> named;
    std::vector<std::string> missing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(resources_))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || entry.path().filename() == StringBase::fileName)
            continue;
        std::string text;
        for (const IdPattern& where : idPatterns())
        {
            if (!where.extensions.contains(extension))
                continue;
            if (text.empty())
                text = contentsOf(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), where.pattern), end; it != end; ++it)
            {
                const std::string id = (*it)[1];
                named.insert(id);
                if (!table.hasString(CrcString(id)))
                    missing.push_back(fs::relative(entry.path(), resources_).string() + ": " + id);
            }
        }
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(log_.messagesAtLevel(LogLevel::Error), std::vector<std::string>{}) << "reading the table";
    // The patterns still find what the sample names: a note, a hint, a tooltip, a subtitle, an item, a layout
    // text, a map's tip and a call of Velto's.
    for (const char* id : {"notes/cellar", "hints/wrong_item", "tooltips/beam", "cutscenes/intro/arrival", "items/rope",
                           "ui/wait", "journal_map/present_days/goal_gate", "velto/welcome"})
        EXPECT_TRUE(named.contains(id)) << id;
}
}
