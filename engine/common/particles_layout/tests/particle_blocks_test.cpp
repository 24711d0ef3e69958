/*
 * Tests the block families without running an effect: which types the factories offer, what blocks
 * write to XML and read back, which content may be left out, and how connectors link. The helper
 * templates take the block kind as a parameter and reach its factories through the registrar.
 * Loading picks a factory by the element's "type" attribute, creates a block and lets it read the
 * element; saving prints the block as one compact string that tests can compare. The round trip
 * tests chain both over the layouts in the test folder.
 */
#include "engine/common/particles_layout/tests/layout_fixtures.h"

#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/common/particles_layout/block_constructor_generic.h"
#include "engine/common/particles_layout/block_factory.h"
#include "engine/common/particles_layout/block_function_distrib.h"
#include "engine/common/particles_layout/block_function_two_inputs.h"
#include "engine/common/particles_layout/block_function_vector_parts.h"
#include "engine/common/particles_layout/block_generator_simple.h"
#include "engine/common/particles_layout/block_modifier_gravity.h"
#include "engine/common/particles_layout/block_modifier_linear_addition.h"
#include "engine/common/particles_layout/block_parameter_typed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each kind has its own registrar, so the template argument alone selects the list.
template <class Kind>
const std::vector<std::unique_ptr<BlockFactory<Kind>>>& factoriesOf()
{
    return BlockFactoryRegistrar<BlockFactory<Kind>>::instance().factories();
}

template <class Kind>
std::vector<std::wstring> typeNames()
{
    std::vector<std::wstring> names;
    for (const auto& factory : factoriesOf<Kind>())
        names.push_back(factory->typeName());
    return names;
}

// The vectors are compared element by element, so a type that is added, renamed or moved in its
// table fails here until the list is changed to match.
TEST(BlockFactoriesTest, ListEveryTypeOfItsKindInTableOrder)
{
    using Names = std::vector<std::wstring>;
    EXPECT_EQ(typeNames<BlockParameter>(), (Names{L"Float", L"Vector3", L"Spawn Global Position"}));
    EXPECT_EQ(typeNames<BlockModifier>(), (Names{L"Linear addition", L"Move", L"Gravity"}));
    EXPECT_EQ(typeNames<BlockGenerator>(), (Names{L"Generator"}));
    EXPECT_EQ(typeNames<BlockTerminator>(), (Names{L"Terminator: v1 < v2"}));
    EXPECT_EQ(typeNames<BlockConstructor>(), (Names{L"Constructor"}));
    EXPECT_EQ(typeNames<BlockFunction>(), (Names{L"Distribution", L"Distribution3", L"Split", L"Join", L"Add", L"Sub",
                                                 L"Mul", L"Div", L"Add (vector)", L"Sub (vector)", L"Scale (vector)",
                                                 L"Scale", L"Clamp", L"InterpTrack", L"InterpTrack3", L"Angle"}));
}

// Asks each factory about a block from each factory, itself included. With the 16 function types
// that makes 256 answers, of which the 16 with made equal to asked must be true. A factory that
// also accepted a class derived from its own would be caught by this.
template <class Kind>
void expectEachFactoryKnowsOnlyItsOwnClass(bool captionIsTypeName)
{
    const auto& factories = factoriesOf<Kind>();
    for (std::size_t made = 0; made < factories.size(); ++made)
    {
        const std::unique_ptr<Kind> block = factories[made]->create();
        // A new parameter has an empty caption, since its caption is a name given to it later; new
        // modifiers and functions show their type name.
        EXPECT_EQ(block->caption(), captionIsTypeName ? factories[made]->typeName() : L"");
        for (std::size_t asked = 0; asked < factories.size(); ++asked)
            EXPECT_EQ(factories[asked]->isTypeOf(*block), made == asked);
    }
}

// The other kinds have one factory each, so there is no second class to confuse them with.
TEST(BlockFactoriesTest, EachFactoryKnowsOnlyItsOwnClass)
{
    expectEachFactoryKnowsOnlyItsOwnClass<BlockParameter>(false);
    expectEachFactoryKnowsOnlyItsOwnClass<BlockModifier>(true);
    expectEachFactoryKnowsOnlyItsOwnClass<BlockFunction>(true);
}

template <class Kind>
std::string saved(const Kind& block, const std::string& elementName, const char* type = nullptr)
{
    TiXmlElement element(elementName.c_str());
    // Blocks do not write their own type, so it is added here when the text is to be loaded again:
    // loaded needs it to find the factory.
    if (type)
        element.SetAttribute("type", type);
    block.save(element);
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, which lets the tests compare against
    // plain one-line strings.
    printer.SetStreamPrinting();
    element.Accept(&printer);
    return printer.Str();
}

template <class Kind>
std::unique_ptr<Kind> loaded(const TiXmlElement& element)
{
    const std::string type = element.Attribute("type") ? element.Attribute("type") : "";
    // Type names are registered as wide strings. Widening byte by byte is enough for the plain
    // ASCII names in use.
    const auto* factory =
        BlockFactoryRegistrar<BlockFactory<Kind>>::instance().getFactoryByName(std::wstring(type.begin(), type.end()));
    EXPECT_TRUE(factory) << type;
    // An unknown type has already failed the test above; returning null lets a caller stop instead
    // of using a missing factory.
    if (!factory)
        return nullptr;
    std::unique_ptr<Kind> block = factory->create();
    block->load(element);
    return block;
}

template <class Kind>
std::unique_ptr<Kind> loadedFromText(const std::string& text)
{
    TiXmlDocument document;
    EXPECT_TRUE(TiXmlExt::parseDocument(document, text));
    // The document ends with this call, so the block must have taken what it needs from the
    // element while loading.
    return loaded<Kind>(*document.RootElement());
}

// Saving what was loaded and loading it again gives the same block.
template <class Kind>
void expectRoundTrip(const TiXmlElement& original)
{
    const std::unique_ptr<Kind> first = loaded<Kind>(original);
    ASSERT_TRUE(first);
    const char* type = original.Attribute("type");
    // The comparison starts from the first save and not from the original text, because loading
    // may normalise: a gravity given as value="9.8" is saved as x, y and z. From then on the text
    // must no longer change.
    const std::string firstText = saved(*first, original.ValueStr(), type);
    const std::unique_ptr<Kind> second = loadedFromText<Kind>(firstText);
    ASSERT_TRUE(second);
    EXPECT_EQ(saved(*second, original.ValueStr(), type), firstText);
    // Checked separately from the text, as a caption need not be part of what is saved.
    EXPECT_EQ(second->caption(), first->caption());
}

template <class Kind>
void expectRoundTrips(const TiXmlElement& root, const char* elementName, int& count)
{
    // The count goes up in the loop header, once per element found. A failed ASSERT in
    // expectRoundTrip leaves just that call, so the remaining elements are still tested and
    // counted.
    for (const TiXmlElement* element = root.FirstChildElement(elementName); element;
         element = element->NextSiblingElement(elementName), ++count)
    {
        // Names the element and its type in a failure message, which would otherwise not tell
        // which block of the file failed.
        SCOPED_TRACE(std::string(elementName) + " " + element->Attribute("type"));
        expectRoundTrip<Kind>(*element);
    }
}

TEST(BlockSaveLoadTest, EveryBlockOfTheTestLayoutsSurvivesSaveAndLoad)
{
    int count = 0;
    for (const char* fileName : {"moving_sparks.psysl", "function_network.psysl", "first_format_size.psysl"})
    {
        TiXmlDocument document;
        ASSERT_TRUE(TiXmlExt::parseDocument(document, layoutText(fileName)));
        const TiXmlElement& root = *document.RootElement();
        // Parameters, modifiers and functions sit in a group element of their own, while the
        // generator, terminator and constructor are direct children of the root.
        expectRoundTrips<BlockParameter>(*root.FirstChildElement("parameters"), "parameter", count);
        expectRoundTrips<BlockModifier>(*root.FirstChildElement("modifiers"), "modifier", count);
        expectRoundTrips<BlockFunction>(*root.FirstChildElement("functions"), "function", count);
        expectRoundTrips<BlockGenerator>(root, "generator", count);
        expectRoundTrips<BlockTerminator>(root, "terminator", count);
        expectRoundTrips<BlockConstructor>(root, "constructor", count);
    }
    // Guards against loops that find nothing and so pass: 10 parameters, 3 modifiers, 21 functions
    // and, in each of the 3 files, one generator, terminator and constructor, 43 in all. Adding a
    // block to one of these layouts means changing this sum.
    EXPECT_EQ(count, 10 + 3 + 21 + 3 * 3);
}

// Pins the exact text, including element order and number format: positions and tile counts print
// as integers, gravity with six decimals. No type is passed, so the elements carry none.
TEST(BlockSaveLoadTest, NewBlocksSaveTheirDefaults)
{
    EXPECT_EQ(saved(BlockConstructorGeneric(), "constructor"),
              "<constructor><position x=\"0\" y=\"0\" /><slice_tex x=\"4\" y=\"4\" /><texture src=\"default\" />"
              "<material src=\"default\" /></constructor>");
    EXPECT_EQ(saved(BlockModifierLinearAddition(), "modifier"),
              "<modifier><position x=\"0\" y=\"0\" /><speed value=\"1\" /></modifier>");
    EXPECT_EQ(saved(BlockModifierGravity(), "modifier"),
              "<modifier><position x=\"0\" y=\"0\" /><gravity x=\"0.000000\" y=\"-9.800000\" z=\"0.000000\" />"
              "</modifier>");
}

TEST(BlockSaveLoadTest, PositionsAreSavedTruncatedAndNamesNarrowedToTheirLowByte)
{
    BlockParameterTyped<float> parameter;
    // Truncation goes towards zero: -3.7 becomes -3, where rounding down would give -4, and 12.9
    // becomes 12.
    parameter.setPosition(-3.7f, 12.9f);
    // U+0141 has the low byte 0x41, which is "A", so such a name does not come back as it was
    // typed.
    parameter.setCaption(std::wstring(L"\u0141ge"));
    const std::string text = saved(parameter, "parameter");
    EXPECT_NE(text.find("<position x=\"-3\" y=\"12\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<name value=\"Age\" />"), std::string::npos) << text;
}

// The single value is a downward strength: 9.8 becomes y = -9.8. When value and components are
// both present, as in the second element, x, y and z are ignored and 2 gives (0, -2, 0).
TEST(BlockSaveLoadTest, GravityValueMeansDownwardAndWinsOverComponents)
{
    auto onlyValue = loadedFromText<BlockModifier>(
        "<modifier type=\"Gravity\"><position x=\"0\" y=\"0\" /><gravity value=\"9.8\" /></modifier>");
    EXPECT_EQ(dynamic_cast<BlockModifierGravity&>(*onlyValue).gravity(), Vector3(0.0f, -9.8f, 0.0f));
    auto both = loadedFromText<BlockModifier>(
        "<modifier type=\"Gravity\"><position x=\"0\" y=\"0\" /><gravity value=\"2\" x=\"1\" y=\"1\" z=\"1\" />"
        "</modifier>");
    EXPECT_EQ(dynamic_cast<BlockModifierGravity&>(*both).gravity(), Vector3(0.0f, -2.0f, 0.0f));
}

TEST(BlockSaveLoadTest, OptionalContentTakesItsDefaults)
{
    auto addition =
        loadedFromText<BlockModifier>("<modifier type=\"Linear addition\"><position x=\"0\" y=\"0\" /></modifier>");
    EXPECT_EQ(dynamic_cast<BlockModifierLinearAddition&>(*addition).speed(), 1.0f);

    // Time and burst are given; phase, active time and inactive time are left out and must come
    // back as fixed distributions of 0, 1 and 0.
    auto generatorBlock = loadedFromText<BlockGenerator>(
        "<generator type=\"Generator\"><position x=\"0\" y=\"0\" />"
        "<time_distribution type=\"fixed\"><fixed value=\"0.5\" /></time_distribution>"
        "<burst_distribution type=\"fixed\"><fixed value=\"7\" /></burst_distribution></generator>");
    auto& generator = dynamic_cast<BlockGeneratorSimple&>(*generatorBlock);
    auto fixedValue = [](const DistributionPtr<float>& distribution) {
        auto* fixed = dynamic_cast<DistributionFixed<float>*>(distribution.get());
        // -1 stands for "not a fixed distribution". None of the values expected below is negative,
        // so that case fails the comparison.
        return fixed ? fixed->value() : -1.0f;
    };
    EXPECT_EQ(fixedValue(generator.phase()), 0.0f);
    EXPECT_EQ(fixedValue(generator.time()), 0.5f);
    EXPECT_EQ(fixedValue(generator.activeTime()), 1.0f);
    EXPECT_EQ(fixedValue(generator.inactiveTime()), 0.0f);
    EXPECT_EQ(generator.burst()->generate(), 7u);

    // With lower present but upper missing, the given -1 is not kept: both limits stay at 0.
    auto clamp = loadedFromText<BlockFunction>(
        "<function type=\"Clamp\"><position x=\"0\" y=\"0\" /><lower value=\"-1\" /></function>");
    EXPECT_EQ(dynamic_cast<BlockFunctionClamp&>(*clamp).lower(), 0.0f);
    EXPECT_EQ(dynamic_cast<BlockFunctionClamp&>(*clamp).upper(), 0.0f);
}

TEST(BlockSaveLoadTest, TheLargestTileCountsLoad)
{
    // 255 is the largest count that fits the one byte the render exporter casts it to. The texture
    // name loses just its last extension, so "fx/a.b.png" becomes "fx/a.b".
    auto constructor = loadedFromText<BlockConstructor>(
        "<constructor type=\"Constructor\"><position x=\"0\" y=\"0\" /><slice_tex x=\"255\" y=\"1\" />"
        "<texture src=\"fx/a.b.png\" /><material src=\"m\" /></constructor>");
    auto& generic = dynamic_cast<BlockConstructorGeneric&>(*constructor);
    EXPECT_EQ(generic.tileColumns(), 255u);
    EXPECT_EQ(generic.tileRows(), 1u);
    EXPECT_EQ(generic.textureName(), "fx/a.b");
}

// One element that must not load. The name becomes the suffix of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct MissingContentCase
{
    const char* name;
    const char* element;
};

class BlockMissingContentTest : public ::testing::TestWithParam<MissingContentCase>
{
protected:
    // A member, so that it exists before the test body runs and sees the errors logged during the
    // load.
    LogCapture log_;
};

TEST_P(BlockMissingContentTest, FailsTheLoadWithALoggedError)
{
    TiXmlDocument document;
    // Parsed outside the lambda, so an exception caught below comes from loading the block and not
    // from malformed text.
    ASSERT_TRUE(TiXmlExt::parseDocument(document, GetParam().element));
    const TiXmlElement& element = *document.RootElement();
    // Picks the kind from the element's name. Whatever is neither a function nor a generator is
    // loaded as a parameter, so a case for another kind needs its own branch.
    auto load = [&] {
        if (element.ValueStr() == "function")
            loaded<BlockFunction>(element);
        else if (element.ValueStr() == "generator")
            loaded<BlockGenerator>(element);
        else
            loaded<BlockParameter>(element);
    };
    EXPECT_THROW(load(), TiXmlExt::Exception);
    EXPECT_FALSE(log_.messagesAtLevel(LogLevel::Error).empty());
}

// The cases leave out one required piece and keep others that their type needs, such as
// InterpTrack3 with trackX and trackY but no trackZ. In the last case nothing is absent, but the
// fixed distribution holds a single value where a Vector3 parameter needs a vector.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockMissingContentTest,
    ::testing::Values(
        MissingContentCase{"InterpTrackWithoutTrack",
                           "<function type=\"InterpTrack\"><position x=\"0\" y=\"0\" /></function>"},
        MissingContentCase{
            "InterpTrack3WithoutTrackZ",
            "<function type=\"InterpTrack3\"><position x=\"0\" y=\"0\" /><trackX /><trackY /></function>"},
        MissingContentCase{"DistributionWithoutDistribution",
                           "<function type=\"Distribution\"><position x=\"0\" y=\"0\" /></function>"},
        MissingContentCase{"GeneratorWithoutTime",
                           "<generator type=\"Generator\"><position x=\"0\" y=\"0\" />"
                           "<burst_distribution type=\"fixed\"><fixed value=\"1\" /></burst_distribution></generator>"},
        MissingContentCase{
            "BurstCollectiveWithoutValue",
            "<parameter type=\"Float\"><position x=\"0\" y=\"0\" /><name value=\"a\" /><burstCollective />"
            "<distribution type=\"fixed\"><fixed value=\"1\" /></distribution></parameter>"},
        MissingContentCase{"VectorParameterWithFloatDistribution",
                           "<parameter type=\"Vector3\"><position x=\"0\" y=\"0\" /><name value=\"a\" />"
                           "<burstCollective value=\"0\" /><distribution type=\"fixed\"><fixed value=\"1\" />"
                           "</distribution></parameter>"}),
    [](const ::testing::TestParamInfo<MissingContentCase>& info) { return std::string(info.param.name); });

// The two scale blocks have similar names but opposite second inputs: a float for the one, a
// vector for the other. isConnectionPossible just answers and links nothing, so the same sources
// can be asked repeatedly.
TEST(BlockConnectionTest, ConnectorsTakeOnlyTheirOwnValueType)
{
    BlockFunctionDistrib floatSource;
    BlockFunctionDistribVector vectorSource;
    BlockFunctionScaleVector scaleVector;
    BlockFunctionScale scale;

    EXPECT_TRUE(scaleVector.getInput(1).isConnectionPossible(floatSource.getOutput(0)));
    EXPECT_FALSE(scaleVector.getInput(1).isConnectionPossible(vectorSource.getOutput(0)));
    EXPECT_TRUE(scale.getInput(1).isConnectionPossible(vectorSource.getOutput(0)));
    EXPECT_FALSE(scale.getInput(1).isConnectionPossible(floatSource.getOutput(0)));
}

TEST(BlockConnectionTest, AModifierWritesOneParameterWhichManyModifiersMayWrite)
{
    BlockParameterTyped<float> first;
    BlockParameterTyped<float> second;
    BlockModifierLinearAddition a;
    BlockModifierLinearAddition b;

    a.getOutput(0).connect(first.getInput(0));
    // An output of a modifier holds one connection: this second connect replaces the link to first
    // and also removes it at that end, which leaves first with 0 connections.
    a.getOutput(0).connect(second.getInput(0));
    b.getOutput(0).connect(second.getInput(0));

    EXPECT_EQ(first.getInput(0).getNumConnections(), 0u);
    // A parameter's input keeps its writers in the order they were connected, a before b.
    ASSERT_EQ(second.getInput(0).getNumConnections(), 2u);
    EXPECT_EQ(&second.getInput(0).getOutput(0), &a.getOutput(0));
    EXPECT_EQ(&second.getInput(0).getOutput(1), &b.getOutput(0));

    // And a parameter's value feeds any number of inputs.
    first.getOutput(0).connect(a.getInput(0));
    first.getOutput(0).connect(b.getInput(0));
    EXPECT_EQ(first.getOutput(0).getNumConnections(), 2u);
}
}
