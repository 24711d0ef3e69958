// The bottle's click rule through its hooks, on a recording section beside
// the product's in a HUD region of its own, over the sample yard.
#include "game/src/fsm/hud/hints_base.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/reversible_animation.h"
#include "game/src/spec/hud/hud.h"

#include "fini/ex/state_impl.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace HintsHooksTesting
{
using FsmStates::HudStates::HintsBase;
using LocationPlay::active;
using Lines = std::vector<std::string>;

// Notes its hooks and the click's requests; its answers are set by the test.
class RecordingHints
    : public Fini::Ex::DefaultState<FsmStates::Hud, RecordingHints, FsmStates::HudBase::regionCount, HintsBase>
{
public:
    // Static like the two answers below, so the test can set and read them without holding the
    // state object.
    static Lines& seen()
    {
        static Lines lines;
        return lines;
    }
    static inline bool allowed = true;
    // The answer to the refusal before the charge test; true settles the click there, and the
    // charge is not looked at.
    static inline bool settledBeforeChargeTest = false;

    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<RecordingHints, HudEvents::HintRequested, FsmEvents::Callbacks::IngameHintUseFailed>(desc);
    }

    // Noted here as they reach the HUD, then passed on.
    Fini::Result react(const HudEvents::HintRequested&) { return note("posted HintRequested"); }
    Fini::Result react(const FsmEvents::Callbacks::IngameHintUseFailed&) { return note("posted HintUseFailed"); }

protected:
    void onHintNotCharged() override { note("not charged"); }
    void afterHintButtonClick() override { note("after click"); }
    bool isHintUseAllowed() override
    {
        note("allowed?");
        return allowed;
    }
    bool onTryUseHintWhenNotAllowed(bool beforeChargeTest) override
    {
        // A refused click can come here twice. The call after the charge test returns false
        // whatever the flag says.
        note(beforeChargeTest ? "refused before charge test" : "refused after charge test");
        return beforeChargeTest && settledBeforeChargeTest;
    }

private:
    // The hooks drop this result, while the reactions return it so that the event travels on.
    static Fini::Result note(const std::string& line)
    {
        seen().push_back(line);
        return Fini::Result::unhandled();
    }
};

const Fini::StateRegistration<RecordingHints> recordingHintsRegistration;

class HintsHooksTest : public LocationPlay::GameSuite
{
protected:
    // An error in the log fails the test even if no expectation looks for it.
    void TearDown() override { EXPECT_EQ(Harness::errors(game()), ""); }
};

// Hook lines come before the "posted" lines because the hooks run inside the click, while the
// requests it posts wait in the queue until the next step.
TEST_F(HintsHooksTest, AClickAsksForAHintOnlyWhenAllowedAndFullAndAlwaysEndsWithItsLastHook)
{
    struct Case
    {
        const char* name;
        bool allowed;
        bool settled;
        float charge;
        Lines expected;
    };
    // After an unsettled refusal the charge still decides what follows: at 1.0 the refusal hook is
    // called again, at 0.5 the click counts as not charged and reports a failed use.
    const Case cases[] = {
        {"full and allowed", true, false, 1.0f, {"allowed?", "after click", "posted HintRequested"}},
        {"not full", true, false, 0.5f, {"allowed?", "not charged", "after click", "posted HintUseFailed"}},
        {"refused and settled", false, true, 1.0f, {"allowed?", "refused before charge test", "after click"}},
        {"refused, full",
         false,
         false,
         1.0f,
         {"allowed?", "refused before charge test", "refused after charge test", "after click"}},
        {"refused, not full",
         false,
         false,
         0.5f,
         {"allowed?", "refused before charge test", "not charged", "after click", "posted HintUseFailed"}},
    };
    Gamecore::Model& model = active<FsmStates::Hud>(game())->getModel();
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        RecordingHints::allowed = testCase.allowed;
        RecordingHints::settledBeforeChargeTest = testCase.settled;
        model.setHintProgress(testCase.charge);
        // Cleared after the setup, so the comparison sees this click's lines alone.
        RecordingHints::seen().clear();
        // Calls the handler directly, so neither the widget nor the cursor has a part in the
        // result.
        active<RecordingHints>(game())->onHintButtonClicked();
        // Delivers what the click has posted; without it the "posted" lines would be absent.
        game().step(LocationPlay::frame);
        EXPECT_EQ(RecordingHints::seen(), testCase.expected);
        // The click itself never takes the charge.
        if (testCase.charge < 1.0f || !testCase.allowed)
        {
            // The full and allowed case is left out because its request travels on past this
            // section and may spend the charge in the same step.
            EXPECT_EQ(model.getHintProgress(), testCase.charge);
        }
    }
}
}
