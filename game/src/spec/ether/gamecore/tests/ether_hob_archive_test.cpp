// The drifting round's record: both archive forms round-tripped, and a
// record whose values do not fit today's configuration fitted on loading.
#include "game/src/spec/ether/gamecore/ether_hob.h"

#include "game/src/gamecore/explore_object.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"
#include "game/src/spec/ether/gamecore/ether_hob_searchable_object.h"
#include "game/src/spec/ether/gamecore/tests/drift_world.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <functional>
#include <limits>

namespace EtherTest
{
namespace
{
using Copy = std::function<void(Gamecore::EtherHob& from, Gamecore::EtherHob& to)>;

// The saving archive is closed by its scope before the bytes are read back, and the loader is
// given the used length, not the size of the buffer.
void binaryCopy(Gamecore::EtherHob& from, Gamecore::EtherHob& to)
{
    SerializeUtils::Bytes bytes;
    std::uint32_t used = 0;
    {
        SerializeArchiveBinVecSaving saving(bytes, 256, used);
        from.serialize(saving);
    }
    SerializeArchiveBinVecLoading loading(bytes.data(), used);
    to.serialize(loading);
}

// The same trip through an XML element held in memory; the scope again ends the saving before the
// loading starts.
void xmlCopy(Gamecore::EtherHob& from, Gamecore::EtherHob& to)
{
    TiXmlElement archive("archive");
    {
        SerializeArchiveXmlSaving saving(&archive);
        from.serialize(saving);
    }
    SerializeArchiveXmlLoading loading(&archive);
    to.serialize(loading);
}

// The parameter is the way to copy a round, so each test body runs once for the binary form and
// once for XML. The target round shares the model but has a configuration of its own, which the
// tests rely on when the two must differ.
class EtherHobArchiveTest : public ::testing::TestWithParam<Copy>
{
protected:
    EtherHobArchiveTest()
    {
        // Three visible out of four objects, and waits above zero, so the record has both filled
        // and empty optional fields to carry.
        drift_.configure(objects(R"(num_visible="3" min_reappear_time="3" new_object_delay_min="2" )"
                                 R"(new_object_delay_max="2" final_speed_mul="2")"));
        // An update of no time creates the objects without moving them.
        drift_.step(0.0f);
    }

    DriftWorld drift_;
    Gamecore::EtherHob loaded_{drift_.world.model};
};
}

TEST_P(EtherHobArchiveTest, EveryFieldButTheHintFreezeComesBack)
{
    auto& key = static_cast<Gamecore::EtherHobSearchableObject&>(drift_.hobObject(0));
    // Set only to show that it is not restored: the effect that would release the object does not
    // outlive the session.
    key.freezeProgress_ = 0.9f;
    ASSERT_TRUE(drift_.object("searchable-01").gotoState("found", true));
    drift_.step(0.25f);
    // Object 3 is put off its rail with a wait pending, so an empty progress and a set delay are
    // both in the record.
    drift_.hobObject(3).animProgress_.reset();
    drift_.hobObject(3).reappearDelay_ = 1.5f;
    GetParam()(drift_.round, loaded_);

    ASSERT_EQ(loaded_.getObjects().size(), 4u);
    EXPECT_EQ(loaded_.getNumSearchableObjects(), 2u);
    EXPECT_TRUE(loaded_.needsObjectPointers());
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const Gamecore::EtherHobObjectBase& saved = drift_.hobObject(i);
        const Gamecore::EtherHobObjectBase& read = *loaded_.getObjects()[i];
        EXPECT_EQ(read.id_, saved.id_);
        EXPECT_EQ(read.start_, saved.start_);
        EXPECT_EQ(read.end_, saved.end_);
        // These are optionals, so the comparison also checks that an empty one comes back empty.
        EXPECT_EQ(read.animProgress_, saved.animProgress_);
        EXPECT_EQ(read.z_, saved.z_);
        EXPECT_EQ(read.speed_, saved.speed_);
        EXPECT_EQ(read.slowdown_.current_.x, saved.slowdown_.current_.x);
        EXPECT_EQ(read.reappearDelay_, saved.reappearDelay_);
        EXPECT_EQ(read.asSearchable() != nullptr, i < 2);
        EXPECT_EQ(read.exploreObject_, nullptr) << "looked up again by the first update";
    }
    EXPECT_TRUE(loaded_.getObjects()[1]->asSearchable()->found_);
    EXPECT_FALSE(loaded_.getObjects()[0]->asSearchable()->freezeProgress_);
    EXPECT_EQ(loaded_.getNewObjectDelay(), drift_.round.getNewObjectDelay());
    EXPECT_EQ(loaded_.getSpeedMul().current_.x, drift_.round.getSpeedMul().current_.x);
    // One of two found gives f = 0.5, so the target is 0.5 + 0.5 × 2 = 1.5.
    EXPECT_EQ(loaded_.getSpeedMul().target_.x, 1.5f);

    // The pointers are not part of the record; an update of no time is enough to find the pictures
    // again by kind and id.
    loaded_.update(0.0f);
    EXPECT_EQ(loaded_.getObjects()[0]->exploreObject_, &drift_.object("searchable-00"));
}

// Values from a record that today's round cannot use are fitted: progresses
// clamped or dropped, ids rebuilt from the order, a found object off its
// rail; the counts follow the configuration at the first update.
TEST_P(EtherHobArchiveTest, ARecordThatDoesNotFitIsFittedOnLoading)
{
    // Only the saving round is raised to three searchable objects, so the record holds 3 + 2 = 5
    // while the loading side is still set for fewer.
    drift_.round.getConfig().numSearchableObjects_ = 3;
    drift_.step(0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One misfit per object from here on: progress above 1, a wrong id, NaN in progress and depth,
    // a found object still on its rail, progress below 0, and an infinite wait.
    drift_.hobObject(0).animProgress_ = 7.0f;
    drift_.hobObject(0).id_ = 40;
    drift_.hobObject(1).animProgress_ = nan;
    drift_.hobObject(1).z_ = nan;
    static_cast<Gamecore::EtherHobSearchableObject&>(drift_.hobObject(2)).found_ = true;
    drift_.hobObject(2).animProgress_ = 0.5f;
    drift_.hobObject(3).animProgress_ = -1.0f;
    drift_.hobObject(4).reappearDelay_ = std::numeric_limits<float>::infinity();
    drift_.hobObject(4).animProgress_.reset();
    GetParam()(drift_.round, loaded_);

    // Loading takes the count from the record, not from the configuration.
    ASSERT_EQ(loaded_.getObjects().size(), 5u);
    const auto& read = loaded_.getObjects();
    EXPECT_EQ(read[0]->id_, 0u);
    // An ordered value outside the range is clamped, 7 to 1 and -1 to 0, but NaN has no nearest
    // end, so that progress is dropped.
    EXPECT_EQ(read[0]->animProgress_, 1.0f);
    EXPECT_FALSE(read[1]->animProgress_);
    // A depth cannot be empty, so NaN falls back to the near limit.
    EXPECT_EQ(read[1]->z_, loaded_.getConfig().minObjectZ_);
    EXPECT_FALSE(read[2]->animProgress_) << "found";
    EXPECT_EQ(read[3]->animProgress_, 0.0f);
    EXPECT_FALSE(read[4]->reappearDelay_);

    // Today's configuration has two searchable objects.
    loaded_.getConfig().loadFromText(R"(<ether_hob><hob_location name="drift.loc"/>)" +
                                     std::string(DriftWorld::defaultRails) + objects(R"(num_visible="3")") +
                                     std::string(DriftWorld::defaultHint) + "</ether_hob>");
    // The first update drops the third searchable object, leaving 2 + 2 = 4.
    loaded_.update(0.0f);
    EXPECT_EQ(loaded_.getNumSearchableObjects(), 2u);
    EXPECT_EQ(loaded_.getObjects().size(), 4u);
}

// The archive holds a count and nothing else. Four billion fits the 32-bit field, so only a check
// against the data that follows can refuse it; creating objects first would exhaust memory.
TEST_P(EtherHobArchiveTest, ACountBeyondTheDataIsRefusedBeforeAnythingIsMade)
{
    TiXmlElement archive("archive");
    {
        SerializeArchiveXmlSaving saving(&archive);
        std::uint32_t count = 4000000000u;
        saving % count;
    }
    SerializeArchiveXmlLoading loading(&archive);
    EXPECT_THROW(loaded_.serialize(loading), TiXmlExt::Exception);
    // The round must be left empty, not half filled, after the throw.
    EXPECT_TRUE(loaded_.getObjects().empty());
}

// Wrapping both functions in Copy gives Values one parameter type. Index 0 in a test's name is the
// binary form and 1 is XML.
INSTANTIATE_TEST_SUITE_P(BothForms, EtherHobArchiveTest, ::testing::Values(Copy(binaryCopy), Copy(xmlCopy)));
}
