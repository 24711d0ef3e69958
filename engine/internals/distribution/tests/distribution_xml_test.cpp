/*
 * Checks the XML form of distributions and tracks in both directions. Loading is tested from
 * literal snippets, good ones by value or class and bad ones by the exception type and the logged
 * text. Saving is tested by round trips: an object is saved into a fresh document, loaded back and
 * compared exactly, for distributions by drawing from both under the same script. Random draws are
 * scripted throughout, so expected values can be written down.
 */
#include "engine/internals/distribution/distribution_box.h"
#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/distribution/distribution_random_range.h"
#include "engine/internals/distribution/distribution_random_vector3.h"
#include "engine/internals/distribution/distribution_xml.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/tests/scripted_random.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
// The root element of a parsed snippet.
class Snippet
{
public:
    // ASSERT macros cannot be used in a constructor, so a failed parse is recorded together with
    // its XML and the test goes on.
    explicit Snippet(const std::string& xml) { EXPECT_TRUE(TiXmlExt::parseDocument(document_, xml)) << xml; }
    // The element belongs to document_ and is valid only while the Snippet lives. A temporary
    // Snippet lasts to the end of the full expression, which is long enough for a loader call
    // written around it.
    const TiXmlElement* root() const { return document_.RootElement(); }

private:
    TiXmlDocument document_;
};

TEST(DistributionXml, LoadsEachKindAndDrawsLikeIt)
{
    // With draws at the top a range returns its to end, so 1 to 3 gives 3.
    ScriptedRandom random({Random15::kMax});
    EXPECT_EQ(loadDistribution<float>(Snippet(R"(<d type="fixed"><fixed value="2.5"/></d>)").root())->generate(), 2.5f);
    EXPECT_EQ(
        loadDistribution<float>(
            Snippet(R"(<d type="linear_random"><linear_random><from value="1"/><to value="3"/></linear_random></d>)")
                .root())
            ->generate(),
        3.0f);
    EXPECT_EQ(loadDistribution<unsigned>(Snippet(R"(<d type="fixed"><fixed value="7"/></d>)").root())->generate(), 7u);

    const std::string segment =
        R"(<linear_random_vector><from x="0" y="0" z="0"/><to x="2" y="4" z="6"/></linear_random_vector>)";
    // Segment and box have the same XML body and would both return (2, 4, 6) for top draws, so the
    // class is checked instead of a value.
    const auto onSegment =
        loadDistributionVector3(Snippet(R"(<d type="linear_random_vector">)" + segment + "</d>").root());
    EXPECT_NE(dynamic_cast<DistributionRandomRange<Vector3>*>(onSegment.get()), nullptr);
    const auto box = loadDistributionVector3(
        Snippet(R"(<d type="box_random"><box_random><from x="0" y="0" z="0"/><to x="2" y="4" z="6"/></box_random></d>)")
            .root());
    EXPECT_NE(dynamic_cast<DistributionBox*>(box.get()), nullptr);
    // Top draws put the cube point at (1, 1, 1), and the fixed length scales it to (3, 3, 3).
    const auto cube = loadDistributionVector3(
        Snippet(
            R"(<d type="random_vector"><random_vector><length type="fixed"><fixed value="3"/></length></random_vector></d>)")
            .root());
    EXPECT_EQ(cube->generate(), Vector3(3, 3, 3));
    EXPECT_EQ(loadDistributionVector3(Snippet(R"(<d type="fixed_vector"><fixed_vector x="1" y="2" z="3"/></d>)").root())
                  ->generate(),
              Vector3(1, 2, 3));
}

// One bad element: the reader to call, the kind of exception it must throw and a piece of text
// that must be in the log.
struct BadCase
{
    std::string name;
    std::function<void(const TiXmlElement*)> load;
    std::string xml;
    // Attribute and Element stand for the exceptions of the checked readers; Other is the plain
    // TiXmlExt::Exception thrown for an unknown type name.
    enum Kind
    {
        Attribute,
        Element,
        Other
    } kind;
    std::string logged;
};

TEST(DistributionXml, BadElementsThrowTheReaderExceptionsAfterLogging)
{
    // These wrappers drop the result, which gives readers with different return types one
    // signature for the table.
    auto scalar = [](const TiXmlElement* e) { loadDistribution<float>(e); };
    auto whole = [](const TiXmlElement* e) { loadDistribution<unsigned>(e); };
    auto vector = [](const TiXmlElement* e) { loadDistributionVector3(e); };
    // Two cases depend on order inside the loaders. A gauss type without a gauss child reports an
    // absent tag, because the child is looked up before the name is judged. A bad length type is
    // reported in the scalar reader's words, because the vector reader passes the length element
    // on to it.
    const std::vector<BadCase> cases = {
        {"no type", scalar, R"(<d><fixed value="1"/></d>)", BadCase::Attribute, "absent attribute"},
        {"type without its child", scalar, R"(<d type="fixed"/>)", BadCase::Element, "absent tag"},
        {"unknown type", scalar, R"(<d type="gauss"><gauss/></d>)", BadCase::Other,
         "Unknown distribution type 'gauss'"},
        {"unknown type is checked after its child", scalar, R"(<d type="gauss"/>)", BadCase::Element, "absent tag"},
        {"range without to", scalar, R"(<d type="linear_random"><linear_random><from value="1"/></linear_random></d>)",
         BadCase::Element, "absent tag"},
        {"value not a number", scalar, R"(<d type="fixed"><fixed value="lots"/></d>)", BadCase::Attribute,
         "Bad lexical cast"},
        {"unsigned value not a number", whole, R"(<d type="fixed"><fixed value="x"/></d>)", BadCase::Attribute,
         "Bad lexical cast"},
        {"vector type of the scalar reader", scalar, R"(<d type="fixed_vector"><fixed_vector x="1" y="1" z="1"/></d>)",
         BadCase::Other, "Unknown distribution type 'fixed_vector'"},
        {"unknown vector type", vector, R"(<d type="sphere"><sphere/></d>)", BadCase::Other,
         "Unknown Vector3 distribution type 'sphere'"},
        {"vector without z", vector, R"(<d type="fixed_vector"><fixed_vector x="1" y="1"/></d>)", BadCase::Attribute,
         "absent attribute"},
        {"cube without length", vector, R"(<d type="random_vector"><random_vector/></d>)", BadCase::Element,
         "absent tag"},
        {"cube with a bad length", vector,
         R"(<d type="random_vector"><random_vector><length type="huge"><huge/></length></random_vector></d>)",
         BadCase::Other, "Unknown distribution type 'huge'"},
    };
    for (const BadCase& c : cases)
    {
        // A new capture for each case, so that a message from an earlier case cannot satisfy this
        // one.
        LogCapture log;
        Snippet snippet(c.xml);
        // The first matching handler wins, so the specific exceptions are caught before the
        // general one; otherwise each case would arrive as Other. A load that returns normally is
        // a failure in itself.
        try
        {
            c.load(snippet.root());
            ADD_FAILURE() << c.name << ": loaded";
        }
        catch (const TiXmlExt::AttributeException&)
        {
            EXPECT_EQ(c.kind, BadCase::Attribute) << c.name;
        }
        catch (const TiXmlExt::ElementException&)
        {
            EXPECT_EQ(c.kind, BadCase::Element) << c.name;
        }
        catch (const TiXmlExt::Exception&)
        {
            EXPECT_EQ(c.kind, BadCase::Other) << c.name;
        }
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
}

// Saves the distribution, loads the saved element and compares draws under one script.
template <class Save, class Load, class D>
void expectRoundTrip(const D& distribution, Save save, Load load, const std::string& name)
{
    TiXmlDocument document;
    TiXmlElement* element = TiXmlExt::addChildElement(&document, "distribution");
    save(*distribution, element);
    const auto loaded = load(element);
    // The class has to be compared as well as the values: within one pass below every draw has the
    // same value, and a box then gives the same point as a segment with the same ends.
    EXPECT_EQ(typeid(*loaded).name(), typeid(*distribution).name()) << name;
    // The two outer draws hit the ends of a range, and 1234 gives a blend that depends on both.
    for (int draw : {0, 1234, Random15::kMax})
    {
        ScriptedRandom random({draw});
        const auto expected = distribution->generate();
        // Scripted again so that the loaded copy starts from the same draw as the original did.
        random.script({draw});
        EXPECT_EQ(loaded->generate(), expected) << name << " at draw " << draw;
    }
}

TEST(DistributionXml, SavedDistributionsLoadBackExactly)
{
    auto saveFloat = [](const Distribution<float>& d, TiXmlElement* e) { saveDistribution(d, e); };
    auto loadFloat = [](const TiXmlElement* e) { return loadDistribution<float>(e); };
    auto saveUnsigned = [](const Distribution<unsigned>& d, TiXmlElement* e) { saveDistribution(d, e); };
    auto loadUnsigned = [](const TiXmlElement* e) { return loadDistribution<unsigned>(e); };
    auto saveVector = [](const Distribution<Vector3>& d, TiXmlElement* e) { saveDistributionVector(d, e); };
    // 0.1 and 1/3 need all nine digits to come back as the same float.
    expectRoundTrip(DistributionPtr<float>(new DistributionFixed<float>(0.1f)), saveFloat, loadFloat, "fixed float");
    // Here from is greater than to, so the round trip also shows that the ends keep their order;
    // sorting them would change the drawn values.
    expectRoundTrip(DistributionPtr<float>(new DistributionRandomRange<float>(1.0f / 3, -2e7f)), saveFloat, loadFloat,
                    "float range");
    // 4000000000 is above 2147483647, the largest 32-bit signed value, so a detour through int on
    // either side would show.
    expectRoundTrip(DistributionPtr<unsigned>(new DistributionFixed<unsigned>(4000000000u)), saveUnsigned, loadUnsigned,
                    "fixed unsigned");
    expectRoundTrip(DistributionPtr<unsigned>(new DistributionRandomRange<unsigned>(3, 90)), saveUnsigned, loadUnsigned,
                    "unsigned range");
    // All six components differ, so a swapped axis or a swapped end changes the result.
    const Vector3 a(0.1f, -1.0f / 3, 5), b(7, 8.25f, -9);
    expectRoundTrip(DistributionPtr<Vector3>(new DistributionFixed<Vector3>(a)), saveVector, loadDistributionVector3,
                    "fixed vector");
    expectRoundTrip(DistributionPtr<Vector3>(new DistributionRandomRange<Vector3>(a, b)), saveVector,
                    loadDistributionVector3, "segment");
    expectRoundTrip(DistributionPtr<Vector3>(new DistributionBox(a, b)), saveVector, loadDistributionVector3, "box");
    // A range as length takes the nested path: the vector writer calls the scalar writer, and the
    // loader does the same in reverse.
    expectRoundTrip(DistributionPtr<Vector3>(new DistributionRandomVector3(new DistributionRandomRange<float>(1, 2))),
                    saveVector, loadDistributionVector3, "cube");
}

TEST(DistributionXml, SavingAnUnknownClassLogsAndThrows)
{
    // Neither local class derives from a class the save functions test for, so both fall through
    // to the final error.
    struct Constant : Distribution<float>
    {
        float generate() override { return 1; }
    };
    struct Up : Distribution<Vector3>
    {
        Vector3 generate() override { return {0, 1, 0}; }
    };
    LogCapture log;
    TiXmlDocument document;
    TiXmlElement* element = TiXmlExt::addChildElement(&document, "distribution");
    // An object on the stack works here because the save functions take a reference and never put
    // it in a counted pointer, which would try to delete it.
    Constant constant;
    EXPECT_THROW(saveDistribution<float>(constant, element), TiXmlExt::Exception);
    // Only the end of the class name is matched, since how the enclosing function is spelled in a
    // demangled name depends on the toolchain.
    EXPECT_TRUE(log.contains("Unknown float distribution '") && log.contains("::Constant'"));
    Up up;
    EXPECT_THROW(saveDistributionVector(up, element), TiXmlExt::Exception);
    EXPECT_TRUE(log.contains("Unknown Vector3 distribution '") && log.contains("::Up'"));
}

TEST(InterpTrackXml, ReadsLoopFlagsAndKeysInTimeOrder)
{
    // An element without children is valid and gives no keys, with both loop flags off.
    const Interp::Track empty = loadInterpTrack(Snippet("<track/>").root());
    EXPECT_TRUE(empty.keys().empty());
    EXPECT_FALSE(empty.cycleBeforeStart());
    EXPECT_FALSE(empty.cycleAfterEnd());

    // The keys stand in the order of times 2, 1, 2 and carry in values 20, 10, 30, which identify
    // them after ordering. The right flag is 2 to show that a nonzero number other than 1 also
    // counts as set.
    const char* keys = R"(<track><looped left="0" right="2"/>
        <key type="1" time="2" in="20" out="21" corner="1" broken="0" intanx="1" intany="2" outtanx="3" outtany="4"/>
        <key type="0" time="1" in="10" out="11" corner="0" broken="1" intanx="0" intany="0" outtanx="0" outtany="0"/>
        <key type="2" time="2" in="30" out="31" corner="0" broken="0" intanx="0" intany="0" outtanx="0" outtany="0"/>
        </track>)";
    const Interp::Track track = loadInterpTrack(Snippet(keys).root());
    EXPECT_FALSE(track.cycleBeforeStart());
    EXPECT_TRUE(track.cycleAfterEnd());
    // ASSERT stops the test here, because the indexing below needs all three keys.
    ASSERT_EQ(track.keys().size(), 3u);
    EXPECT_EQ(track.keys()[0].inValue_, 10.0f);
    EXPECT_TRUE(track.keys()[0].broken_);
    // Equal times keep document order.
    EXPECT_EQ(track.keys()[1].inValue_, 20.0f);
    EXPECT_EQ(track.keys()[2].inValue_, 30.0f);
    // The tangent numbers 1 to 4 are all different, so an attribute read into the wrong component
    // would be caught.
    const Interp::TrackKey& second = track.keys()[1];
    EXPECT_EQ(second.type_, 1);
    EXPECT_TRUE(second.corner_);
    EXPECT_EQ(second.outValue_, 21.0f);
    EXPECT_EQ(second.inTangent_.x, 1.0f);
    EXPECT_EQ(second.inTangent_.y, 2.0f);
    EXPECT_EQ(second.outTangent_.x, 3.0f);
    EXPECT_EQ(second.outTangent_.y, 4.0f);
}

TEST(InterpTrackXml, MissingKeyAttributeThrows)
{
    LogCapture log;
    // This key has everything up to out, so the load fails at corner, the next attribute read.
    EXPECT_THROW(loadInterpTrack(Snippet(R"(<track><key type="1" time="2" in="2" out="2"/></track>)").root()),
                 TiXmlExt::AttributeException);
    // Leaving out looped altogether is allowed, but once it is there both sides are required.
    EXPECT_THROW(loadInterpTrack(Snippet(R"(<track><looped left="1"/></track>)").root()), TiXmlExt::AttributeException);
}

TEST(InterpTrackXml, SavedTrackLoadsBackEqual)
{
    Interp::Track track;
    // Only one of the two flags is set, so writing or reading them swapped would be noticed.
    track.setCycleBeforeStart(true);
    Interp::TrackKey key;
    key.type_ = 3;
    key.broken_ = true;
    key.time_ = 0.1f;
    key.inValue_ = -1.0f / 3;
    key.outValue_ = 2;
    key.inTangent_ = {0.5f, 0.7f};
    // A value this small would turn into zero if it were written with six fixed decimals.
    key.outTangent_ = {-0.5f, 1e-7f};
    track.addKey(key);
    // The second key keeps the fields not set again: it is broken too and differs only in time and
    // corner.
    key.time_ = 4;
    key.corner_ = true;
    track.addKey(key);

    TiXmlDocument document;
    TiXmlElement* element = TiXmlExt::addChildElement(&document, "track");
    saveInterpTrack(track, element);
    const Interp::Track loaded = loadInterpTrack(element);
    EXPECT_TRUE(loaded.cycleBeforeStart());
    EXPECT_FALSE(loaded.cycleAfterEnd());
    // Both lists are indexed together below, so the count must match first.
    ASSERT_EQ(loaded.keys().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const Interp::TrackKey& a = track.keys()[i];
        const Interp::TrackKey& b = loaded.keys()[i];
        EXPECT_EQ(a.type_, b.type_);
        EXPECT_EQ(a.corner_, b.corner_);
        EXPECT_EQ(a.broken_, b.broken_);
        // Exact comparison of floats is intended: the saved text must give back the same value,
        // not a close one.
        EXPECT_EQ(a.time_, b.time_);
        EXPECT_EQ(a.inValue_, b.inValue_);
        EXPECT_EQ(a.outValue_, b.outValue_);
        EXPECT_EQ(a.inTangent_.x, b.inTangent_.x);
        EXPECT_EQ(a.inTangent_.y, b.inTangent_.y);
        EXPECT_EQ(a.outTangent_.x, b.outTangent_.x);
        EXPECT_EQ(a.outTangent_.y, b.outTangent_.y);
    }
}
}
