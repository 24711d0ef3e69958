/*
 * Tests Texture::upload(), which takes rows from the caller's memory without a lock. One test
 * uploads packed and padded rows and compares the level read back through a read-only lock, along
 * with what the texture then knows of its texels. The other goes through the calls that must be
 * refused, each with a single thing wrong.
 */
#include "platform/gpu/tests/gpu_test_support.h"

namespace Platform::Gpu::Testing
{
namespace
{
using TextureTest = DeviceFixture;

// The level read back through a read-only lock, rows packed.
std::vector<uint8_t> levelOf(Texture& texture)
{
    LockedRect locked;
    // An empty result on a failed lock cannot equal the expected texels, so the caller's
    // comparison fails.
    if (texture.lockRect(0, locked, nullptr, Lock::ReadOnly) != Result::Ok)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(locked.bits);
    // Copies pitch times height bytes, so the rows are packed only if the lock's pitch is the
    // row's own size, 8 bytes for two texels.
    std::vector<uint8_t> level(bytes, bytes + static_cast<size_t>(locked.pitch) * texture.height());
    texture.unlockRect(0);
    return level;
}

TEST_F(TextureTest, UploadTakesRowsStraightFromTheCallersMemory)
{
    // Two rows of two texels, each row followed by the padding named.
    struct Case
    {
        const char* what;
        size_t padding;
    };
    for (const Case& c : {Case{"packed rows", 0}, Case{"rows with a texel of padding", 4}})
    {
        SCOPED_TRACE(c.what);
        auto texture = device_->createTexture(2, 2, 1, Usage::None, Format::A8R8G8B8, Pool::Managed);
        ASSERT_TRUE(texture);
        const size_t pitch = 8 + c.padding;
        // The padding gets a value that no texel has, so padding copied as picture data would show
        // up in the comparison.
        std::vector<uint8_t> rows(pitch * 2, 0xEE);
        const uint8_t texels[] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
        std::memcpy(rows.data(), texels, 8);
        std::memcpy(rows.data() + pitch, texels + 8, 8);
        ASSERT_EQ(texture->upload(rows.data(), pitch), Result::Ok);
        EXPECT_EQ(levelOf(*texture), std::vector<uint8_t>(std::begin(texels), std::end(texels)));
        EXPECT_TRUE(texture->texels().everyAlphaWhole()) << "what was uploaded is known";
    }
}

TEST_F(TextureTest, UploadRefusesWhatItCannotTake)
{
    const std::vector<uint8_t> rows(64, 0);
    auto managed = device_->createTexture(2, 2, 1, Usage::None, Format::A8R8G8B8, Pool::Managed);
    auto systemMemory = device_->createTexture(2, 2, 1, Usage::None, Format::A8R8G8B8, Pool::SystemMem);
    ASSERT_TRUE(managed && systemMemory);
    EXPECT_EQ(systemMemory->upload(rows.data(), 8), Result::Failed) << "no device texture";
    EXPECT_EQ(managed->upload(nullptr, 8), Result::Failed) << "no rows";
    // A row of two texels needs 8 bytes, so 6 is too short. The 10 in the next call is long enough
    // but not a multiple of the 4 bytes of a texel.
    EXPECT_EQ(managed->upload(rows.data(), 6), Result::Failed) << "rows shorter than the level's";
    EXPECT_EQ(managed->upload(rows.data(), 10), Result::Failed) << "rows apart by no whole texel";
    LockedRect locked;
    // The upload that follows has valid rows and pitch, so the held lock is its only reason to
    // fail.
    ASSERT_EQ(managed->lockRect(0, locked, nullptr, Lock::Discard), Result::Ok);
    EXPECT_EQ(managed->upload(rows.data(), 8), Result::Failed) << "locked";
    managed->unlockRect(0);
}
}
}
