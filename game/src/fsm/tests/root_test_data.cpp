/*
 * Builds a throwaway copy of the sample's data in which chosen files have new text. Unchanged
 * entries become symbolic links, so the copy is cheap; replaced files are left out of the linking
 * and written afterwards, with "config.xml" edited from the sample's text.
 */
#include "game/src/fsm/tests/root_test_data.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace
{
std::string readFile(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Links the sample's entries into a folder, descending into the folders that
// hold replaced files.
void linkSample(const fs::path& sample, const fs::path& target, const std::set<fs::path>& replaced)
{
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(sample))
    {
        const fs::path name = entry.path().filename();
        bool holdsReplaced = false;
        // Compares first path components: for "cursors/cursors.xml" the entry "cursors" must
        // become a real folder, not a link.
        for (const fs::path& file : replaced)
            holdsReplaced = holdsReplaced || *file.begin() == name;
        if (!holdsReplaced)
            fs::create_symlink(entry.path(), target / name);
        else if (entry.is_directory())
        {
            std::set<fs::path> inner;
            for (const fs::path& file : replaced)
                if (*file.begin() == name && file != name)
                    inner.insert(file.lexically_relative(name));
            linkSample(entry.path(), target / name, inner);
        }
    }
}
}

RootTestData::RootTestData(Edits configEdits, Edits files)
{
    const fs::path sample = fs::path(ORB_GAME_DATA_DIR) / "resources";
    const fs::path resources = folder_ / "resources";
    std::set<fs::path> replaced{"config.xml"};
    for (const auto& [name, text] : files)
        replaced.insert(name);
    // Linking comes first and skips the replaced files; writing through a link to one would change
    // the sample itself.
    linkSample(sample, resources, replaced);

    std::string config = readFile(sample / "config.xml");
    for (const auto& [from, to] : configEdits)
    {
        // Only the first match is replaced, and later edits see the result of earlier ones.
        const std::size_t at = config.find(from);
        if (at == std::string::npos)
            throw std::runtime_error("not in the sample: " + from);
        config.replace(at, from.size(), to);
    }
    std::ofstream(resources / "config.xml") << config;
    for (const auto& [name, text] : files)
    {
        fs::create_directories((resources / name).parent_path());
        std::ofstream(resources / name) << text;
    }
}
