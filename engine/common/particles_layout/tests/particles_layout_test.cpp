/*
 * Loads layout texts into ParticlesLayout and checks the resulting blocks, their connections and
 * the verdict of validation. Most cases take a fixture file, replace a piece of its text and load
 * the result, so they depend on the exact wording and block numbering of that file. Loading
 * refuses malformed files with an exception, while graphs that load but cannot work are left to
 * validate(), which clears a flag and logs a reason. The tests therefore look at the captured log
 * as well as at the result.
 */
#include "engine/common/particles_layout/tests/layout_fixtures.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/common/particles_layout/block_constructor_generic.h"
#include "engine/common/particles_layout/block_function_two_inputs.h"
#include "engine/common/particles_layout/block_function_vector_parts.h"
#include "engine/common/particles_layout/block_generator_simple.h"
#include "engine/common/particles_layout/block_modifier_gravity.h"
#include "engine/common/particles_layout/block_parameter_typed.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

namespace
{
class ParticlesLayoutTest : public ::testing::Test
{
protected:
    // Declared before layout_, so it is constructed first and destroyed last, and covers whatever
    // the layout logs in between.
    LogCapture log_;
    ParticlesLayout layout_;
};

TEST_F(ParticlesLayoutTest, ReadsBlocksInFileOrderAndCountsThemForConnections)
{
    layout_.loadText(layoutText("moving_sparks.psysl"));

    // Connections number the blocks through one list after another: parameters 0 to 5, modifiers 6
    // to 8, functions 9 and 10, then generator 11, terminator 12 and constructor 13. Adding a
    // block to the file shifts the numbers of the blocks after it.
    ASSERT_EQ(layout_.parameters().size(), 6u);
    ASSERT_EQ(layout_.modifiers().size(), 3u);
    ASSERT_EQ(layout_.functions().size(), 2u);
    EXPECT_FALSE(layout_.isWorldEmitting());
    EXPECT_TRUE(layout_.is3D());
    EXPECT_EQ(layout_.parameters()[2]->caption(), L"age");
    EXPECT_TRUE(dynamic_cast<BlockModifierGravity*>(&layout_.getBlock(7)));
    EXPECT_EQ(&layout_.getBlock(11), &layout_.generator());
    EXPECT_EQ(&layout_.getBlock(12), &layout_.terminator());
    EXPECT_EQ(&layout_.getBlock(13), &layout_.constructor());
    EXPECT_TRUE(log_.messagesAtLevel(LogLevel::Alert).empty());

    // The move modifier reads the position and velocity parameters and writes the position.
    const BlockEditable& move = layout_.getBlock(6);
    // An input leads to the output it is connected to, and block() to that output's owner.
    // Comparing addresses shows that the connection reaches the very parameter object in the list
    // and not an equal one.
    EXPECT_EQ(&move.getInput(0).getOutput(0).block(), layout_.parameters()[0].get());
    EXPECT_EQ(&move.getInput(1).getOutput(0).block(), layout_.parameters()[1].get());
    // The same link seen from the writing side: a modifier's output leads to the input of the
    // parameter it changes.
    EXPECT_EQ(&move.getOutput(0).getInput(0).block(), layout_.parameters()[0].get());

    auto& constructor = dynamic_cast<BlockConstructorGeneric&>(layout_.constructor());
    EXPECT_EQ(constructor.tileColumns(), 2u);
    // The file says "particles/spark.png"; the name is kept without the extension.
    EXPECT_EQ(constructor.textureName(), "particles/spark");
    EXPECT_EQ(constructor.materialName(), "materials/particles");
    EXPECT_TRUE(isValid(layout_));
}

TEST_F(ParticlesLayoutTest, AnIndexPastTheConstructorIsAFailedCheckThatGivesTheGenerator)
{
    layout_.loadText(layoutText("moving_sparks.psysl"));
    // Drops what the load logged, so the failed check found below can come only from getBlock().
    log_.clear();
    // The constructor is block 13, so 14 is the first index past the end. The caller still gets a
    // reference to an existing block and no exception.
    EXPECT_EQ(&layout_.getBlock(14), &layout_.generator());
    EXPECT_TRUE(log_.hasFailedCheck("index == 0"));
}

TEST_F(ParticlesLayoutTest, WithoutFlagsTheLayoutEmitsInWorldSpaceIn2D)
{
    layout_.loadText(layoutText("first_format_size.psysl"));
    // The file has neither flag, so these are the defaults, the opposite of what
    // moving_sparks.psysl sets for both.
    EXPECT_TRUE(layout_.isWorldEmitting());
    EXPECT_FALSE(layout_.is3D());
}

TEST_F(ParticlesLayoutTest, AFirstFormatSizeFromOneFloatIsJoinedIntoAVector)
{
    layout_.loadText(layoutText("first_format_size.psysl"));

    // The file's own three functions keep their indexes; the join comes last.
    ASSERT_EQ(layout_.functions().size(), 4u);
    const BlockFunction& join = *layout_.functions().back();
    // Compares the exact type, where a dynamic_cast would also accept a derived class.
    ASSERT_EQ(typeid(join), typeid(BlockFunctionJoin));
    const Blox::Output& size = layout_.parameters()[1]->getOutput(0);
    // One float output feeds the three inputs of the join, which makes a size with equal
    // components.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(&join.getInput(i).getOutput(0), &size);
    // The constructor's size input now reads the join and no longer the parameter directly.
    EXPECT_EQ(&layout_.constructor().getInput(1).getOutput(0), &join.getOutput(0));
    EXPECT_TRUE(log_.messagesAtLevel(LogLevel::Alert).empty());
    EXPECT_TRUE(isValid(layout_));
}

TEST_F(ParticlesLayoutTest, LaterFormatsConnectTheFloatAsWrittenAndFailValidation)
{
    // A version on the root element is the only change to the file; it turns the joining off.
    layout_.loadText(
        replaced(layoutText("first_format_size.psysl"), "<particles_layout>", "<particles_layout version=\"1\">"));

    EXPECT_EQ(layout_.functions().size(), 3u);
    // The mismatched connection is still made. Loading reports it as an alert, and it is
    // validation that refuses the layout.
    EXPECT_EQ(&layout_.constructor().getInput(1).getOutput(0), &layout_.parameters()[1]->getOutput(0));
    EXPECT_FALSE(log_.messagesAtLevel(LogLevel::Alert).empty()); // the type check of the connection
    // Exported, the float would be read as a vector.
    EXPECT_FALSE(isValid(layout_));
    EXPECT_TRUE(log_.contains("a value of another type"));
}

TEST_F(ParticlesLayoutTest, ListenersHearOfEveryLoad)
{
    struct Listener : ParticlesLayoutCallback
    {
        void onLayoutLoaded(ParticlesLayout& layout) override
        {
            ++loads;
            // Taken during the call, so the 4 expected below shows that the joins are in place
            // before listeners are told.
            functions = layout.functions().size();
        }
        int loads = 0;
        std::size_t functions = 0;
    } listener;
    layout_.callbacks().add(listener);

    layout_.loadText(layoutText("first_format_size.psysl"));
    EXPECT_EQ(listener.loads, 1);
    EXPECT_EQ(listener.functions, 4u); // joins included
}

// One edit of moving_sparks.psysl and the verdict expected for it. A second edit is made when
// alsoFrom is set; null means there is none.
struct ValidityCase
{
    const char* name;
    const char* from;
    const char* to;
    bool valid;
    const char* alsoFrom = nullptr;
    const char* alsoTo = nullptr;
};

class ParticlesLayoutValidityTest : public ::testing::TestWithParam<ValidityCase>
{
protected:
    LogCapture log_;
};

// Connection lines of moving_sparks.psysl, as they are written there.
#define CONNECTION(ib, ii, ob, oi)                                                                                     \
    "<connection input_block=\"" #ib "\" input_index=\"" #ii "\" output_block=\"" #ob "\" output_index=\"" #oi "\" />"

TEST_P(ParticlesLayoutValidityTest, FeedsEverythingTheEffectReads)
{
    std::string text = replaced(layoutText("moving_sparks.psysl"), GetParam().from, GetParam().to);
    // Works on the result of the first replacement, so both edits end up in the same text.
    if (GetParam().alsoFrom)
        text = replaced(text, GetParam().alsoFrom, GetParam().alsoTo);
    ParticlesLayout layout;
    layout.loadText(text);
    // validate() reports through this flag, which has to start as true.
    bool valid = true;
    layout.validate(valid);
    EXPECT_EQ(valid, GetParam().valid);
    // Each refusal says why.
    if (!valid)
    {
        // Fails only if both levels are empty, so a reason logged at either one is enough.
        EXPECT_FALSE(log_.messagesAtLevel(LogLevel::Warning).empty() && log_.messagesAtLevel(LogLevel::Error).empty());
    }
}

// The rotation function, block 10.
constexpr const char* kRotation = "<function type=\"Distribution\">\n            <position x=\"200\" y=\"260\" />";

// CONNECTION takes the input block and index, then the output block and index: CONNECTION(13, 3,
// 5, 0) lets the constructor's alpha read parameter 5. Replacing a line with an empty string opens
// that input. In the case of the float written into a vector, block 8 writes to the velocity (1)
// instead of the age (2). The last case needs its second edit because the constructor would
// otherwise still read block 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticlesLayoutValidityTest,
    ::testing::Values(
        // Parameters "size", "colour" and "alpha" are written by no modifier.
        ValidityCase{"AsWritten", "", "", true},
        ValidityCase{"ConstructorInputOpen", CONNECTION(13, 3, 5, 0), "", false},
        ValidityCase{"TerminatorInputOpen", CONNECTION(12, 0, 9, 0), "", false},
        ValidityCase{"ModifierInputOpen", CONNECTION(7, 0, 1, 0), "", false},
        ValidityCase{"ModifierWritesNothing", CONNECTION(0, 0, 6, 0), "", false},
        ValidityCase{"ModifierWritesAFloatIntoAVector", CONNECTION(2, 0, 8, 0), CONNECTION(1, 0, 8, 0), false},
        // Block 10 becomes an "Add" with open inputs that feeds nothing.
        ValidityCase{"FunctionFeedingNothingIsNotChecked", kRotation,
                     "<function type=\"Add\">\n            <position x=\"200\" y=\"260\" />", true,
                     CONNECTION(13, 4, 10, 0), CONNECTION(13, 4, 5, 0)}),
    [](const ::testing::TestParamInfo<ValidityCase>& info) { return std::string(info.param.name); });

// Cycles among function blocks: the walk must end and report them.
struct CycleCase
{
    const char* name;
    // Text of further connection elements, added after the ones already in the file.
    const char* connections;
};

class ParticlesLayoutCycleTest : public ::testing::TestWithParam<CycleCase>
{
protected:
    LogCapture log_;
};

TEST_P(ParticlesLayoutCycleTest, IsInvalidWithAReason)
{
    // Blocks 9 and 10 become two "Add" functions (the distributions after them
    // are dropped by replacing the functions element).
    std::string text = layoutText("moving_sparks.psysl");
    // The range starts at the opening tag and stops before the closing one, so the replacement
    // brings its own "<functions>" and leaves out "</functions>".
    const std::size_t begin = text.find("<functions>");
    const std::size_t end = text.find("</functions>");
    // Two functions take the place of two, which keeps the generator, terminator and constructor
    // at 11, 12 and 13. The file's own connections therefore still hold: the terminator reads
    // block 9 and the constructor block 10, and the walk reaches the cycle from there.
    text.replace(begin, end - begin,
                 "<functions><function type=\"Add\"><position x=\"0\" y=\"0\" /></function>"
                 "<function type=\"Add\"><position x=\"0\" y=\"0\" /></function>");
    text = replaced(text, "</connections>", std::string(GetParam().connections) + "</connections>");

    ParticlesLayout layout;
    layout.loadText(text);
    bool valid = true;
    layout.validate(valid);
    EXPECT_FALSE(valid);
    // Checks the reason too, since an open input would also make the layout invalid.
    EXPECT_TRUE(log_.contains("in a circle"));
}

// In the first case block 9 reads itself while block 10 is in order; in the second, 9 and 10 read
// each other. The remaining inputs read the age, parameter 2, so that the cycle is the only fault.
INSTANTIATE_TEST_SUITE_P(Cases, ParticlesLayoutCycleTest,
                         ::testing::Values(CycleCase{"ItsOwnInput",
                                                     CONNECTION(9, 0, 9, 0) CONNECTION(9, 1, 2, 0)
                                                         CONNECTION(10, 0, 2, 0) CONNECTION(10, 1, 2, 0)},
                                           CycleCase{"TwoBlocks", CONNECTION(9, 0, 10, 0) CONNECTION(9, 1, 2, 0)
                                                                      CONNECTION(10, 0, 9, 0) CONNECTION(10, 1, 2, 0)}),
                         [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.name); });

// Bad files: every one ends the load with a logged error and an exception
// of one of the two families a loader catches.
struct BadLayoutCase
{
    // The suffix of the test name, so it has to be unique within the suite.
    const char* name;
    const char* from;
    const char* to;
    const char* alsoFrom = nullptr;
    const char* alsoTo = nullptr;
};

// Runs the cases below against a layout of their own, with the log captured from before the load.
class ParticlesLayoutBadInputTest : public ::testing::TestWithParam<BadLayoutCase>
{
protected:
    LogCapture log_;
};

TEST_P(ParticlesLayoutBadInputTest, EndsTheLoadWithALoggedError)
{
    std::string text = replaced(layoutText("moving_sparks.psysl"), GetParam().from, GetParam().to);
    if (GetParam().alsoFrom)
        text = replaced(text, GetParam().alsoFrom, GetParam().alsoTo);
    ParticlesLayout layout;
    // Two exception types are accepted, which a single EXPECT_THROW cannot express through a
    // common base without accepting others as well. Any further type leaves the body and fails the
    // test.
    bool thrown = false;
    try
    {
        layout.loadText(text);
    }
    catch (const TiXmlExt::Exception&)
    {
        thrown = true;
    }
    catch (const std::out_of_range&)
    {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    // The exception alone is not enough: the reason must also be in the log, at error level.
    EXPECT_FALSE(log_.messagesAtLevel(LogLevel::Error).empty());
}

// Index cases start from CONNECTION(6, 1, 1, 0), where "Move" reads the velocity. "Move" has the
// inputs 0 and 1, so 2 is the first one past the end. 4000000000 still fits an unsigned 32-bit
// number, so it can be read as a number and has to be refused by its range. "NoRoot" renames both
// tags, because changing one alone would only repeat the case of a file that is not well formed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticlesLayoutBadInputTest,
    ::testing::Values(
        BadLayoutCase{"NotWellFormed", "</particles_layout>", "</particles_layou>"},
        BadLayoutCase{"Truncated", "</connections>\n</particles_layout>", "</connections>"},
        BadLayoutCase{"NoRoot", "<particles_layout version=\"1\">", "<layout>", "</particles_layout>", "</layout>"},
        BadLayoutCase{"NoParameters", "<parameters>", "<parameter_list>"},
        BadLayoutCase{"NoConnections", "<connections>", "<connection_list>"},
        BadLayoutCase{"NoGenerator", "<generator type", "<generators type"},
        BadLayoutCase{"VersionNotANumber", "version=\"1\"", "version=\"one\""},
        BadLayoutCase{"FlagWithoutValue", "<world_emitting value=\"0\" />", "<world_emitting />"},
        BadLayoutCase{"LowerCaseType", "type=\"Move\"", "type=\"move\""},
        BadLayoutCase{"TypeWithTrailingBlank", "type=\"Move\"", "type=\"Move \""},
        BadLayoutCase{"TypeOfAnotherKind", "<parameter type=\"Float\">\n            <position x=\"10\" y=\"110\" />",
                      "<parameter type=\"Move\">\n            <position x=\"10\" y=\"110\" />"},
        BadLayoutCase{"NoType", "<modifier type=\"Move\">", "<modifier>"},
        BadLayoutCase{"InputIndexPastTheEnd", CONNECTION(6, 1, 1, 0), CONNECTION(6, 2, 1, 0)},
        BadLayoutCase{"OutputIndexPastTheEnd", CONNECTION(6, 1, 1, 0), CONNECTION(6, 1, 1, 1)},
        BadLayoutCase{"BlockIndexPastTheEnd", CONNECTION(6, 1, 1, 0), CONNECTION(4000000000, 1, 1, 0)},
        // Negative text wraps around as unsigned and lands past the end.
        BadLayoutCase{"NegativeIndex", CONNECTION(6, 1, 1, 0), CONNECTION(6, -1, 1, 0)},
        BadLayoutCase{"IndexNotANumber", CONNECTION(6, 1, 1, 0), CONNECTION(6, one, 1, 0)},
        BadLayoutCase{"ConnectionWithoutIndex", CONNECTION(6, 1, 1, 0), "<connection input_block=\"6\" />"},
        BadLayoutCase{"PositionNotANumber", "<position x=\"200\" y=\"10\" />", "<position x=\"west\" y=\"10\" />"},
        BadLayoutCase{"NoPosition", "<position x=\"200\" y=\"10\" />", ""},
        BadLayoutCase{"SpeedNotANumber", "<speed value=\"1\" />", "<speed value=\"fast\" />"},
        BadLayoutCase{"GravityWithoutZ", "y=\"-10.000000\" z=\"0.000000\"", "y=\"-10.000000\""},
        BadLayoutCase{"UnknownDistribution", "<distribution type=\"fixed\">\n                <fixed value=\"30\" />",
                      "<distribution type=\"gaussian\">\n                <fixed value=\"30\" />"},
        BadLayoutCase{"NoBurstDistribution", "<burst_distribution type", "<burst_size type"},
        BadLayoutCase{"NoBurstCollective", "<burstCollective value=\"1\" />", ""},
        BadLayoutCase{"NoName", "<name value=\"velocity\" />", ""},
        BadLayoutCase{"TileColumnsZero", "<slice_tex x=\"2\" y=\"1\" />", "<slice_tex x=\"0\" y=\"1\" />"},
        BadLayoutCase{"TileRowsZero", "<slice_tex x=\"2\" y=\"1\" />", "<slice_tex x=\"2\" y=\"0\" />"},
        // Kept in 8 bits, 256 would become 0.
        BadLayoutCase{"TileColumnsPast255", "<slice_tex x=\"2\" y=\"1\" />", "<slice_tex x=\"256\" y=\"1\" />"},
        BadLayoutCase{"TileRowsPast255", "<slice_tex x=\"2\" y=\"1\" />", "<slice_tex x=\"2\" y=\"4096\" />"},
        BadLayoutCase{"TileRowsMissing", "<slice_tex x=\"2\" y=\"1\" />", "<slice_tex x=\"2\" />"},
        BadLayoutCase{"NoTexture", "<texture src=\"particles/spark.png\" />", ""}),
    [](const ::testing::TestParamInfo<BadLayoutCase>& info) { return std::string(info.param.name); });

TEST_F(ParticlesLayoutTest, TooManyBlocksAreRefused)
{
    std::string parameters = "<parameters>";
    // Runs up to and including kMaxBlocks, so the added parameters alone are one more than
    // allowed, whatever else the file contains.
    for (std::size_t i = 0; i <= ParticlesLayout::kMaxBlocks; ++i)
        parameters +=
            "<parameter type=\"Spawn Global Position\"><position x=\"0\" y=\"0\" /><name value=\"p\" /></parameter>";
    // The new text begins with the opening tag it replaces, and the file's own parameters follow
    // the added ones.
    const std::string text = replaced(layoutText("first_format_size.psysl"), "<parameters>", parameters);

    EXPECT_THROW(layout_.loadText(text), TiXmlExt::Exception);
    EXPECT_TRUE(log_.contains("more than 1000 blocks"));
    // The layout is looked at after the exception: reading must stop at the limit and not after
    // collecting the whole list.
    EXPECT_LE(layout_.parameters().size(), ParticlesLayout::kMaxBlocks);
}

TEST_F(ParticlesLayoutTest, EmptyBlockListsAreLegal)
{
    std::string text = layoutText("first_format_size.psysl");
    // No functions: the constructor's inputs 0 and 1 point at parameters, the rest stays open.
    const std::size_t begin = text.find("<functions>");
    // The closing tag is included here, because a self-closing element replaces the whole of it.
    const std::size_t end = text.find("</functions>") + std::string("</functions>").size();
    text.replace(begin, end - begin, "<functions />");
    // Here the closing tag stays in the text, so the replacement supplies just the opening one.
    const std::size_t connectionsBegin = text.find("<connections>");
    const std::size_t connectionsEnd = text.find("</connections>");
    // With two parameters and no modifiers or functions, the generator is block 2, the terminator
    // 3 and the constructor 4.
    text.replace(connectionsBegin, connectionsEnd - connectionsBegin,
                 "<connections>" CONNECTION(4, 0, 0, 0) CONNECTION(4, 1, 1, 0));

    EXPECT_NO_THROW(layout_.loadText(text));
    EXPECT_EQ(layout_.modifiers().size(), 0u);
    // The float connected to the size input still gets its join, even though the file lists no
    // functions.
    EXPECT_EQ(layout_.functions().size(), 1u); // the join
    // Legal to load but not valid: the terminator's inputs and the constructor's inputs 2 to 4 are
    // open.
    EXPECT_FALSE(isValid(layout_));
}
}

namespace
{
// Functions 1..depth: each "Add" reads the one before it on both inputs, so
// one read of the last computes 2^(depth+1) - 1 values.
std::string doublingChain(int depth)
{
    // The output index is fixed at 0, since the blocks of this graph are read through their first
    // output.
    auto connection = [](int ib, int ii, int ob) {
        return "<connection input_block=\"" + std::to_string(ib) + "\" input_index=\"" + std::to_string(ii) +
               "\" output_block=\"" + std::to_string(ob) + "\" output_index=\"0\" />";
    };
    // Block 0 is the float "f", fixed at 1, and block 1 the vector "v". The functions follow from
    // block 2, as there are no modifiers.
    std::string text =
        "<particles_layout version=\"1\"><parameters>"
        "<parameter type=\"Float\"><position x=\"0\" y=\"0\" /><name value=\"f\" />"
        "<burstCollective value=\"0\" /><distribution type=\"fixed\"><fixed value=\"1\" /></distribution>"
        "</parameter><parameter type=\"Spawn Global Position\"><position x=\"0\" y=\"0\" />"
        "<name value=\"v\" /></parameter></parameters><modifiers /><functions>";
    for (int i = 1; i <= depth; ++i)
        text += "<function type=\"Add\"><position x=\"0\" y=\"0\" /></function>";
    // The "<" in the terminator's type is written as an entity, because a bare one is not allowed
    // in an XML attribute.
    text += "</functions><generator type=\"Generator\"><position x=\"0\" y=\"0\" />"
            "<time_distribution type=\"fixed\"><fixed value=\"0.1\" /></time_distribution>"
            "<burst_distribution type=\"fixed\"><fixed value=\"1\" /></burst_distribution></generator>"
            "<terminator type=\"Terminator: v1 &lt; v2\"><position x=\"0\" y=\"0\" /></terminator>"
            "<constructor type=\"Constructor\"><position x=\"0\" y=\"0\" /><slice_tex x=\"1\" y=\"1\" />"
            "<texture src=\"a\" /><material src=\"b\" /></constructor><connections>";
    for (int i = 1; i <= depth; ++i)
    {
        // Function i reads block i, which is function i - 1. The first one would then read block
        // 1, the vector, and is pointed at the float in block 0 instead.
        const int source = i == 1 ? 0 : i; // function i has block index i + 1
        // Reading the same source twice doubles the work: function 1 computes itself and "f"
        // twice, 3 values, and function 2 computes 1 + 3 + 3 = 7.
        text += connection(i + 1, 0, source) + connection(i + 1, 1, source);
    }
    // Two parameters, the functions and the generator come first. For a depth of 8 the functions
    // are blocks 2 to 9, the generator 10, the terminator 11 and the constructor 12.
    const int terminator = depth + 3;
    const int constructor = depth + 4;
    // The terminator alone reads the end of the chain, so it carries the cost that the limit is
    // about.
    text += connection(terminator, 0, depth + 1) + connection(terminator, 1, 0);
    // The constructor reads the plain parameters, the vector on inputs 0 to 2 and the float on 3
    // and 4. That leaves no input open and no type mismatched, so the cost is the one thing
    // validation can refuse.
    for (int i = 0; i < 3; ++i)
        text += connection(constructor, i, 1);
    text += connection(constructor, 3, 0) + connection(constructor, 4, 0);
    return text + "</connections></particles_layout>";
}

// The pair holds the depth of the chain and whether the layout should be valid.
class ParticlesLayoutReadsTest : public ::testing::TestWithParam<std::pair<int, bool>>
{
protected:
    LogCapture log_;
};

TEST_P(ParticlesLayoutReadsTest, RefusesGraphsThatComputeTooMuchPerParticle)
{
    ParticlesLayout layout;
    layout.loadText(doublingChain(GetParam().first));
    EXPECT_EQ(isValid(layout), GetParam().second);
    // Ties the message to the verdict in both directions: a refusal must give this reason, and an
    // accepted layout must not log it.
    EXPECT_EQ(log_.contains("would compute more than 1000 values"), !GetParam().second);
}

// The terminator reads 2^(depth+1) + 1 values: 513 for 8, 1025 for 9. A walk
// that went through every path would not end for 60.
INSTANTIATE_TEST_SUITE_P(Depths, ParticlesLayoutReadsTest,
                         ::testing::Values(std::make_pair(8, true), std::make_pair(9, false),
                                           std::make_pair(60, false)));
}
