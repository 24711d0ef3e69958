/*
 * Saves an object through StoredArchive, loads it into a second object and compares the two. The
 * test parameter picks the storage form, so every test here runs once for XML and once for binary.
 * A StoredArchive carries the data from save to load, so save has to come first.
 */
#include "engine/internals/serialize/tests/sample_objects.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace
{
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;

struct Floats : Serializable
{
    float f = 0.0f;
    double d = 0.0;
    void serialize(SerializeArchive& arc) override { arc % f % d; }
};

class ArchiveRoundTrip : public testing::TestWithParam<ArchiveForm>
{
};

TEST_P(ArchiveRoundTrip, EveryFieldComesBackUnchanged)
{
    EveryField saved = EveryField::filled();
    StoredArchive stored(GetParam());
    stored.save(saved);

    EveryField loaded;
    stored.load(loaded);
    EXPECT_TRUE(sameFields(saved, loaded));
    EXPECT_EQ(loaded.name.crc, CrcString::computeCrc("Gate"));
}

TEST_P(ArchiveRoundTrip, EmptyValuesComeBackEmpty)
{
    // The saved object is left at its defaults while the target starts filled, so a load that
    // skipped an empty value would leave old contents behind and fail the comparison.
    EveryField saved;
    StoredArchive stored(GetParam());
    stored.save(saved);

    EveryField loaded = EveryField::filled();
    stored.load(loaded);
    EXPECT_TRUE(sameFields(saved, loaded));
}

TEST_P(ArchiveRoundTrip, FloatsKeepTheirExactBits)
{
    // Edge values: negative zero, the smallest subnormals, the largest finite values and the
    // infinities. 16777217 is 2^24 + 1, which a float cannot hold, so it is already 16777216
    // before saving.
    const float floats[] = {0.1f, -0.0f, 1.0e-45f, 3.4028235e38f, INFINITY, -INFINITY, 16777217.0f};
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double doubles[] = {0.1, -0.0, 4.9e-324, 1.7976931348623157e308, infinity, -infinity, 1.0 / 3.0};
    for (std::size_t i = 0; i < std::size(floats); ++i)
    {
        Floats saved;
        saved.f = floats[i];
        saved.d = doubles[i];
        StoredArchive stored(GetParam());
        stored.save(saved);
        Floats loaded;
        stored.load(loaded);
        // Bits are compared because == would accept 0.0 for a stored -0.0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(loaded.f), std::bit_cast<std::uint32_t>(saved.f)) << saved.f;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(loaded.d), std::bit_cast<std::uint64_t>(saved.d)) << saved.d;
    }
}

TEST_P(ArchiveRoundTrip, NotANumberStaysNotANumber)
{
    Floats saved;
    saved.f = NAN;
    saved.d = -NAN;
    StoredArchive stored(GetParam());
    stored.save(saved);
    Floats loaded;
    stored.load(loaded);
    // A NaN never equals itself, so isnan is asked instead; its sign and payload bits may change
    // on the way.
    EXPECT_TRUE(std::isnan(loaded.f));
    EXPECT_TRUE(std::isnan(loaded.d));
}

INSTANTIATE_TEST_SUITE_P(BothForms, ArchiveRoundTrip, testing::Values(ArchiveForm::Xml, ArchiveForm::Binary),
                         [](const auto& info) { return SerializeTest::archiveFormName(info.param); });
}
