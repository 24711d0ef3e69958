#pragma once

#include "engine/internals/logger/testing/temporary_folder.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

// A data folder like the sample's in which some files are replaced: every
// other entry of the sample's "resources" is linked in. Each edit of
// "config.xml" replaces a piece of the sample's text; each file is written
// whole under "resources".
class RootTestData
{
public:
    using Edits = std::initializer_list<std::pair<std::string, std::string>>;

    explicit RootTestData(Edits configEdits, Edits files = {});

    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TemporaryFolder folder_;
};
