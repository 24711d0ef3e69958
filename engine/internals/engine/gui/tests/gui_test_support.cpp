#include "engine/internals/engine/gui/tests/gui_test_support.h"

namespace GuiTest
{

namespace
{
// The virtual file system for the whole program; tests mount their own folders.
class FileSystemEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        LogCapture::instance();
        PHYSFS_init(nullptr);
    }
    void TearDown() override { PHYSFS_deinit(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new FileSystemEnvironment);
} // namespace
}
