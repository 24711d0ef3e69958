/*
 * Checks the block graph's connection rules: which connectors match, how both ends stay in step
 * through connecting, replacing, breaking and destruction, and when a walk upstream finds a cycle.
 * The fixture supplies three empty blocks and a log capture; each test adds the connectors it
 * needs, links them and compares the peer lists of both ends. Misuse that is logged instead of
 * thrown is read back from the capture.
 */
#include "engine/common/blox/block.h"
#include "engine/common/blox/connector_typed.h"
#include "engine/common/blox/upstream_cycle.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/parameter_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace
{
using Blox::Input;
using Blox::InputTyped;
using Blox::Output;
using Blox::OutputTyped;

// A block whose connectors a test adds freely.
class TestBlock : public Blox::Block
{
public:
    // The defaults follow the common case: an input takes one connection, an output feeds many.
    template <class T>
    Input& in(bool multiple = false)
    {
        return addInput(std::make_unique<InputTyped<T>>(*this, L"in", multiple));
    }
    template <class T>
    Output& out(bool multiple = true)
    {
        return addOutput(std::make_unique<OutputTyped<T>>(*this, L"out", multiple));
    }
};

// Collects the peers in index order, so comparing the result checks order as well as membership.
std::vector<const Blox::Connector*> peers(const Blox::Connector& connector)
{
    std::vector<const Blox::Connector*> result;
    for (std::size_t i = 0; i < connector.getNumConnections(); ++i)
        result.push_back(&connector.getConnection(i));
    return result;
}

class BloxTest : public ::testing::Test
{
protected:
    // Declared before the blocks and so destroyed after them; the capture is still there while
    // they break their links.
    LogCapture log_;
    TestBlock a_, b_, c_;
};

TEST_F(BloxTest, OnlyOppositeKindsOfTheSameValueTypeConnect)
{
    Input& floatIn = a_.in<float>();
    Input& vectorIn = a_.in<Vector3>();
    Input& parameterIn = a_.in<ParameterInput<float>>();
    Output& floatOut = b_.out<float>();
    Output& vectorOut = b_.out<Vector3>();
    Output& parameterOut = b_.out<ParameterInput<float>>();
    Output& vectorParameterOut = b_.out<ParameterInput<Vector3>>();
    struct Case
    {
        const Blox::Connector& from;
        const Blox::Connector& to;
        bool possible;
    };
    // Covers both directions, mismatched value types and pairs of one kind. A float does not match
    // a ParameterInput<float>: the wrapper counts as a type of its own.
    for (const Case& c : {Case{floatIn, floatOut, true}, Case{floatOut, floatIn, true}, Case{floatIn, vectorOut, false},
                          Case{floatIn, parameterOut, false}, Case{parameterIn, parameterOut, true},
                          Case{parameterIn, vectorParameterOut, false}, Case{vectorIn, vectorOut, true},
                          Case{floatIn, vectorIn, false}, Case{floatOut, parameterOut, false}})
        EXPECT_EQ(c.from.isConnectionPossible(c.to), c.possible);
}

TEST_F(BloxTest, InputToInputThrowsBadCastAndConnectsNothing)
{
    Input& first = a_.in<float>();
    Input& second = b_.in<float>();
    // The reference cast throws before either list is touched.
    EXPECT_THROW(first.connect(second), std::bad_cast);
    Output& out1 = a_.out<float>();
    Output& out2 = b_.out<float>();
    EXPECT_THROW(out1.connect(out2), std::bad_cast);
    // Counts are unsigned, so a sum of 0 means that each one is 0.
    EXPECT_EQ(first.getNumConnections() + second.getNumConnections() + out1.getNumConnections(), 0u);
}

TEST_F(BloxTest, ConnectorIndexesAreChecked)
{
    a_.in<float>();
    a_.out<float>();
    EXPECT_THROW(a_.getInput(1), std::out_of_range);
    EXPECT_THROW(a_.getOutput(1), std::out_of_range);
    EXPECT_THROW(a_.getInput(0).getConnection(0), std::out_of_range);
    EXPECT_EQ(a_.getNumInputs(), 1u);
}

TEST_F(BloxTest, IncompatibleConnectionIsLoggedButMade)
{
    Input& floatIn = a_.in<float>();
    Output& vectorOut = b_.out<Vector3>();
    floatIn.connect(vectorOut);
    // The capture is searched for the text of the check in Input::connectOutput, parameter name
    // included; renaming that parameter fails this test. Starting from the output would log
    // "input" instead.
    EXPECT_TRUE(log_.hasFailedCheck("isConnectionPossible(output)"));
    EXPECT_TRUE(floatIn.hasConnectionWith(vectorOut));
    EXPECT_TRUE(vectorOut.hasConnectionWith(floatIn));
}

TEST_F(BloxTest, SingleConnectionEndsReplaceTheirPeerOnBothSides)
{
    Input& single = a_.in<float>(false);
    Output& first = b_.out<float>();
    Output& second = c_.out<float>();
    single.connect(first);
    first.connect(single); // repeating changes nothing on either end
    EXPECT_EQ(peers(single), (std::vector<const Blox::Connector*>{&first}));
    EXPECT_EQ(peers(first), (std::vector<const Blox::Connector*>{&single}));
    // The input drops the first output on both ends before it records the second.
    single.connect(second);
    EXPECT_EQ(peers(single), (std::vector<const Blox::Connector*>{&second}));
    EXPECT_EQ(first.getNumConnections(), 0u);

    // A single-connection output (a modifier's) moving to a second multi-connection input.
    Output& modifierOut = a_.out<ParameterInput<float>>(false);
    // Both inputs allow several connections, so only the output's own limit can force parameterA
    // to be dropped.
    Input& parameterA = b_.in<ParameterInput<float>>(true);
    Input& parameterB = c_.in<ParameterInput<float>>(true);
    parameterA.connect(modifierOut);
    modifierOut.connect(parameterB);
    EXPECT_EQ(peers(modifierOut), (std::vector<const Blox::Connector*>{&parameterB}));
    EXPECT_EQ(parameterA.getNumConnections(), 0u);
    EXPECT_EQ(peers(parameterB), (std::vector<const Blox::Connector*>{&modifierOut}));
    EXPECT_FALSE(log_.hasFailedCheck("isConnectionPossible(output)"));
}

TEST_F(BloxTest, MultiConnectionOutputKeepsConnectionOrderWhenOneBreaks)
{
    Output& out = a_.out<float>(true);
    Input& i1 = b_.in<float>();
    Input& i2 = b_.in<float>();
    Input& i3 = c_.in<float>();
    for (Input* input : {&i1, &i2, &i3})
        out.connect(*input);
    EXPECT_EQ(peers(out), (std::vector<const Blox::Connector*>{&i1, &i2, &i3}));
    // Breaking the middle link from the input's end shows that the output closes the gap and keeps
    // the others in order.
    i2.breakConnection(out);
    EXPECT_EQ(peers(out), (std::vector<const Blox::Connector*>{&i1, &i3}));
    EXPECT_EQ(i2.getNumConnections(), 0u);
}

TEST_F(BloxTest, BreakingAMissingConnectionIsLoggedAndChangesNothing)
{
    Output& out = a_.out<float>();
    Input& connected = b_.in<float>();
    Input& stranger = c_.in<float>();
    out.connect(connected);
    // The two ends word their checks differently, input here and output below, so each expectation
    // proves which end logged.
    out.breakConnection(stranger);
    EXPECT_TRUE(log_.hasFailedCheck("hasConnectionWith(input)"));
    stranger.breakConnection(out);
    EXPECT_TRUE(log_.hasFailedCheck("hasConnectionWith(output)"));
    EXPECT_EQ(peers(out), (std::vector<const Blox::Connector*>{&connected}));
}

TEST_F(BloxTest, DestroyingABlockLeavesNoDanglingPeers)
{
    Input& i1 = b_.in<float>();
    Input& i2 = c_.in<float>();
    Output& feeding = b_.out<float>();
    {
        // The inner scope destroys this block while its peers live on, with links leaving it,
        // entering it and joining two of its own connectors.
        TestBlock doomed;
        Output& out = doomed.out<float>();
        out.connect(i1);
        out.connect(i2);
        Input& in = doomed.in<float>();
        in.connect(feeding);
        doomed.out<float>().connect(doomed.in<float>()); // a connection inside the block itself
    }
    EXPECT_EQ(i1.getNumConnections(), 0u);
    EXPECT_EQ(i2.getNumConnections(), 0u);
    EXPECT_EQ(feeding.getNumConnections(), 0u);
    // onConnectionBroken reports a no-entry when a peer is not in its list; none here means the
    // two ends agreed at each break.
    EXPECT_FALSE(log_.hasNoEntry());
}

TEST_F(BloxTest, UpstreamCycleIsFoundAndBoundariesStopTheWalk)
{
    // c <- b <- a, and a diamond: c reads a twice.
    Input& bIn = b_.in<float>();
    Input& cIn1 = c_.in<float>();
    Input& cIn2 = c_.in<float>();
    Output& aOut = a_.out<float>();
    Output& bOut = b_.out<float>();
    bIn.connect(aOut);
    cIn1.connect(bOut);
    cIn2.connect(aOut);
    // Reaching a by two paths is not a cycle; only coming back to a block on the current path is.
    EXPECT_FALSE(Blox::hasUpstreamCycle(c_));

    // Closing a -> b -> a.
    Input& aIn = a_.in<float>();
    aIn.connect(bOut);
    // c is not on the loop itself but reads from it, and that is enough.
    EXPECT_TRUE(Blox::hasUpstreamCycle(c_));
    EXPECT_TRUE(Blox::hasUpstreamCycle(a_));
    // A loop through a boundary block (a parameter written by its own modifier) is no cycle.
    EXPECT_FALSE(Blox::hasUpstreamCycle(c_, [this](const Blox::Block& block) { return &block == &a_; }));

    // A self-loop.
    TestBlock self;
    // The shortest loop: a block that feeds its own input.
    self.in<float>().connect(self.out<float>());
    EXPECT_TRUE(Blox::hasUpstreamCycle(self));
}

TEST_F(BloxTest, LongChainsAreWalkedWithoutRecursion)
{
    std::vector<std::unique_ptr<TestBlock>> chain;
    // Long enough that a walk using one call per block could run out of stack. Each block reads
    // the one before it, so the walk from the last goes through all 50000.
    for (int i = 0; i < 50000; ++i)
    {
        chain.push_back(std::make_unique<TestBlock>());
        chain.back()->out<float>();
        chain.back()->in<float>();
        if (i > 0)
            chain[i]->getInput(0).connect(chain[i - 1]->getOutput(0));
    }
    EXPECT_FALSE(Blox::hasUpstreamCycle(*chain.back()));
    // Feeding the first block from the last closes the whole chain into one loop.
    chain.front()->getInput(0).connect(chain.back()->getOutput(0));
    EXPECT_TRUE(Blox::hasUpstreamCycle(*chain.back()));
}
}
