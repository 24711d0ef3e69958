// The ether world in the running game: the symbol hunt in the hall, entered
// through the workshop's mirror, and the drifting round in the drift with
// its finds and a hint from the bottle.
#include "game/src/spec/ether/tests/ether_play.h"

#include "game/src/fsm/fsm_location_hint_search.h"
#include "game/src/fsm/hud/hints_open.h"
#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/spec/ether/gamecore/ether.h"
#include "game/src/spec/ether/gamecore/ether_hob_searchable_object.h"
#include "game/src/spec/ether/gamecore/tests/spread_progresses.h"
#include "game/src/spec/hud/hints.h"
#include "game/src/spec/hud/hob.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/location_bubbles/free_reactive.h"
#include "game/src/spec/location_bubbles/mouse_reactive.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/tests/renderable_opacity.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link_object.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/script_context.h"
#include "game/src/gamecore/variable_val.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
using LocationPlay::active;
using LocationPlay::frame;
using LocationPlay::stepUntil;

// Beside the gameplay's regions: keeps the hint effects asked for.
class HintEffectProbe
    : public Fini::DefaultState<FsmStates::Gameplay, HintEffectProbe, FsmStates::Gameplay::regionCount + 1>
{
public:
    static std::vector<HudEvents::PlayHintVfx>& seen()
    {
        static std::vector<HudEvents::PlayHintVfx> effects;
        return effects;
    }
    static void declare(Fini::StateDesc& desc) { Fini::addReactions<HintEffectProbe, HudEvents::PlayHintVfx>(desc); }
    Fini::Result react(const HudEvents::PlayHintVfx& event)
    {
        seen().push_back(event);
        return Fini::Result::unhandled();
    }
};

const Fini::StateRegistration<HintEffectProbe> hintEffectProbeRegistration;

Gamecore::Sections::Explore& hall(const GameHarness& game)
{
    Gamecore::Model& model = EtherPlay::model(game);
    return *model.findLocation(model.getCurrentLocationName())->getMainSection()->getExplore();
}

float pathOpacity(const GameHarness& game, unsigned thread)
{
    return firstRenderableOpacity(
        *hall(game).getObject("symbols_path_" + std::to_string(thread + 1))->getCurrentState()->getRoot());
}

// From the workshop through its mirror (72 by 120 at 60, 120) into the hall.
void throughTheMirror(GameHarness& game)
{
    LocationPlay::goToLocation(game, "workshop");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    Harness::clickAt(game, 96, 180, 2);
}

class EtherHallPlayTest : public LocationPlay::GameSuite
{
protected:
    void TearDown() override { EXPECT_EQ(LocationPlay::errors(game()), ""); }
};

// The hall's hunt: four symbols on two threads of base alpha 0.25, at most
// three on their path at once at least 0.15 apart; a thread's strength grows by
// half of the rest with each of its two symbols and flashes 0.3 above it.
TEST_F(EtherHallPlayTest, TheMirrorLeadsToTheHallWhereSymbolsSpreadAndARightClickCreditsAThread)
{
    Gamecore::Ether& ether = EtherPlay::model(game()).getEther();
    ASSERT_TRUE(ether.getSymbols().empty()) << "no symbol before the hall is entered";
    throughTheMirror(game());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(stepUntil(game(), [&] { return !ether.getSymbols().empty(); })) << "the hall's first update";
    EXPECT_EQ(LocationPlay::location(game()).getLocation()->getName(), "hall");
    const std::vector<Gamecore::EtherSymbol>& symbols = ether.getSymbols();
    ASSERT_EQ(symbols.size(), 4u);
    const std::vector<float> progresses = EtherTest::spreadProgresses(symbols);
    // Each placement takes the spacing off both sides of its gap: three may not fit.
    ASSERT_GE(progresses.size(), 2u);
    ASSERT_LE(progresses.size(), 3u);
    for (std::size_t i = 1; i < progresses.size(); ++i)
        EXPECT_GE(progresses[i] - progresses[i - 1], 0.15f - 1e-5f);
    EtherPlay::closeHuntRules(game());
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(stepUntil(
        game(), [&] { return ether.getActiveSymbolId().has_value(); }, 600));
    game().step(frame);
    EXPECT_FLOAT_EQ(pathOpacity(game(), 0), 0.25f);
    EXPECT_FLOAT_EQ(pathOpacity(game(), 1), 0.25f);

    ether.onSymbolClick(*ether.getActiveSymbolId());
    const std::vector<std::uint32_t>& counts = ether.getThreadFoundCounts();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0] + counts[1], 1u);
    const unsigned thread = counts[0] == 1 ? 0 : 1;
    float peak = 0.0f;
    ASSERT_TRUE(stepUntil(game(), [&] {
        peak = std::max(peak, pathOpacity(game(), thread));
        return !ether.isThreadFlashing(thread);
    }));
    EXPECT_NEAR(peak, 0.625f + 0.3f, 1e-4f);
    game().step(frame);
    EXPECT_FLOAT_EQ(pathOpacity(game(), thread), 0.625f);
    EXPECT_FLOAT_EQ(pathOpacity(game(), 1 - thread), 0.25f);
}

// A script's symbol number is truncated toward zero and only its low 32
// bits count; a number without a 64-bit whole part clicks nothing.
class EtherSymbolScriptTest : public LocationPlay::GameSuite
{
protected:
    // The sample data has no journal maps yet.
    void TearDown() override { EXPECT_EQ(LocationPlay::errors(game(), "/maps/"), ""); }
};

TEST_F(EtherSymbolScriptTest, AScriptClicksTheSymbolWhoseNumberWrapsToIt)
{
    Gamecore::Ether& ether = EtherPlay::model(game()).getEther();
    throughTheMirror(game());
    EtherPlay::closeHuntRules(game());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(stepUntil(
        game(), [&] { return ether.getActiveSymbolId().has_value(); }, 600));
    Gamecore::ScriptContext& scripts = Harness::gameState(game()).getScriptContext();
    EtherPlay::model(game()).setVariable("g_symbol", Gamecore::VariableVal(float(*ether.getActiveSymbolId())));
    const auto found = [&] { return ether.getThreadFoundCounts()[0] + ether.getThreadFoundCounts()[1]; };

    scripts.executeLuaScriptFromString("onEtherSymbolClick(global.g_symbol + 2^32 * 3 + 0.75)");
    EXPECT_EQ(found(), 1u);
    EXPECT_EQ(LocationPlay::errors(game(), "/maps/"), "");

    ASSERT_TRUE(stepUntil(
        game(), [&] { return ether.getActiveSymbolId().has_value(); }, 600));
    EtherPlay::model(game()).setVariable("g_symbol", Gamecore::VariableVal(float(*ether.getActiveSymbolId())));
    scripts.executeLuaScriptFromString("onEtherSymbolClick(global.g_symbol + 2^64)");
    EXPECT_EQ(found(), 1u);
    EXPECT_NE(LocationPlay::errors(game()).find("No matching overload found, candidates:"), std::string::npos);
    game().log().clear();
}

// The hall's slots, 64 pixels wide from 300 at 620, 120 apart: the one that
// shows the state, 0 for none.
int slotShowing(const GameHarness& game, const std::string& prefix)
{
    for (int slot = 1; slot <= 4; ++slot)
        if (hall(game).getObject("smb_slot_0" + std::to_string(slot))->getCurrentState()->getName().rfind(prefix, 0) ==
            0)
            return slot;
    return 0;
}

void clickSlot(GameHarness& game, int slot)
{
    Harness::clickAt(game, 300 + 120 * (slot - 1) + 32, 652);
}

// A new player reads the hunt's rules as the hall is first entered, hears
// and sees each catch: a remark beside the pointer on a wrong slot, a glint
// and the count on the lit one.
class EtherHuntAnswersTest : public LocationPlay::GameSuite
{
protected:
    void TearDown() override { EXPECT_EQ(LocationPlay::errors(game()), ""); }
};

TEST_F(EtherHuntAnswersTest, TheRulesShowAndEveryCatchIsAnswered)
{
    using FsmStates::IngameDialogOpen;
    using FsmStates::LocationStates::BubbleStates::FreeReactive;
    using FsmStates::LocationStates::BubbleStates::MouseReactive;
    Gamecore::Ether& ether = EtherPlay::model(game()).getEther();
    throughTheMirror(game());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(stepUntil(game(), [&] { return active<IngameDialogOpen>(game()) != nullptr; }));
    const Gamecore::MessageBoxData& rules = active<IngameDialogOpen>(game())->getMessage();
    EXPECT_EQ(rules.getKind(), "message_with_picture");
    EXPECT_EQ(rules.getPicture(), "/scenes/ether_world/hall/rules.png");
    EtherPlay::closeHuntRules(game());
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(stepUntil(
        game(), [&] { return ether.getActiveSymbolId().has_value(); }, 600));
    game().step(frame);
    const int lit = slotShowing(game(), "active_");
    const int other = slotShowing(game(), "visible_");
    ASSERT_NE(lit, 0);
    ASSERT_NE(other, 0);
    const auto found = [&] { return ether.getThreadFoundCounts()[0] + ether.getThreadFoundCounts()[1]; };

    clickSlot(game(), other);
    EXPECT_EQ(found(), 0u);
    EXPECT_TRUE(active<MouseReactive>(game())->isTextShown()) << "a remark on the wrong slot";

    Gamecore::Sections::ExploreObjectState& litState =
        *hall(game()).getObject("smb_slot_0" + std::to_string(lit))->getCurrentState();
    clickSlot(game(), lit);
    EXPECT_EQ(found(), 1u);
    EXPECT_FALSE(litState.getLocator()->getComponents().empty()) << "the glint where the slot was";
    const auto shown = [&] {
        const FreeReactive* free = active<FreeReactive>(game());
        return free && !free->getTexts().empty() ? free->getTexts().front().text_ : std::string();
    };
    ASSERT_TRUE(stepUntil(game(), [&] { return !shown().empty(); })) << "the count shows";
    EXPECT_EQ(shown(), "Caught! One symbol of four.");
}

// The object's current state once no change of state runs; null while one does.
const Gamecore::Sections::ExploreObjectState* shownState(const GameHarness& game, const std::string& object)
{
    const Gamecore::Sections::ExploreObject* found = hall(game).getObject(object);
    return found ? found->getCurrentStateIfStable() : nullptr;
}

std::string symbolName(std::uint32_t id)
{
    return "smb_0" + std::to_string(id + 1);
}

// The bottle's hint points at the symbol to catch: between stops at the one
// that stops next, riding along with it, and at the lit slot while one stands.
class EtherHuntHintTest : public LocationPlay::GameSuite
{
protected:
    void TearDown() override { EXPECT_EQ(LocationPlay::errors(game()), ""); }

    static const FsmStates::LocationStates::HintSearch::HintTarget firstHint()
    {
        FsmStates::LocationStates::HintSearch search(EtherPlay::model(game()), hall(game()));
        const std::vector<FsmStates::LocationStates::HintSearch::HintTarget> candidates =
            search.findCandidates(nullptr);
        EXPECT_FALSE(candidates.empty());
        return candidates.empty() ? FsmStates::LocationStates::HintSearch::HintTarget{} : candidates.front();
    }
};

TEST_F(EtherHuntHintTest, TheHintPointsAtTheNextSymbolAndAtTheLitSlot)
{
    Gamecore::Ether& ether = EtherPlay::model(game()).getEther();
    throughTheMirror(game());
    EtherPlay::closeHuntRules(game());
    ASSERT_FALSE(HasFatalFailure());
    // Asked in the frame the next symbol's own state carries the hint: no
    // frame passes in which it could stop, and a frame just after a stop
    // offers none yet.
    std::optional<std::uint32_t> next;
    ASSERT_TRUE(stepUntil(
        game(),
        [&] {
            next = ether.findNextSymbolToCatch();
            const Gamecore::Sections::ExploreObjectState* state =
                next ? shownState(game(), symbolName(*next)) : nullptr;
            return state && state->getHintBottlePriority().has_value();
        },
        600));
    FsmStates::LocationStates::HintSearch::HintTarget hint = firstHint();
    ASSERT_NE(hint.state_, nullptr);
    EXPECT_FALSE(hint.isWorldHint()) << "not the way out";
    EXPECT_EQ(hint.state_->getObject().getName(), symbolName(*next));
    const SceneNode* picture = hint.state_->getRoot()->findNode(CrcString("animated"));
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR(hint.state_->getLocator()->getPosition().x, picture->getWorldPosition().x, 2.0f)
        << "the hint flies to the drifting symbol";

    // Once a symbol stands and its slot has settled in the lit state.
    std::string lit;
    ASSERT_TRUE(stepUntil(
        game(),
        [&] {
            const std::optional<std::uint32_t>& id = ether.getActiveSymbolId();
            lit = id ? "active_0" + std::to_string(*id + 1) : std::string();
            for (int slot = 1; id && slot <= 4; ++slot)
            {
                const auto* state = shownState(game(), "smb_slot_0" + std::to_string(slot));
                if (state && state->getName() == lit)
                    return true;
            }
            return false;
        },
        600));
    hint = firstHint();
    ASSERT_NE(hint.state_, nullptr);
    EXPECT_EQ(hint.state_->getName(), lit) << "the lit slot";
}

class EtherDriftPlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EtherPlay::enterDrift(game_);
        ASSERT_FALSE(HasFatalFailure());
        game_.pushMouseMove(EtherPlay::quietX, EtherPlay::quietY);
        game_.step(frame);
        game_.log().clear();
    }
    void TearDown() override { EXPECT_EQ(LocationPlay::errors(game_), ""); }

    Gamecore::EtherHob& round() const { return EtherPlay::round(game_); }

    GameHarness game_;
};

// Two searchable objects: one found moves the others at (1 - 1/2) + 1/2 × 2
// once the multiplier has ramped at 0.5 a second.
TEST_F(EtherDriftPlayTest, ObjectsDriftAlongTheirRailsAndAFindSpeedsUpTheOthers)
{
    Gamecore::EtherHobObjectBase* other = nullptr;
    ASSERT_TRUE(stepUntil(game_, [&] {
        other = EtherPlay::findObject(game_, [](const Gamecore::EtherHobObjectBase& object) {
            const bool key = object.asSearchable() && object.id_ == 0;
            return !key && object.animProgress_ && *object.animProgress_ < 0.5f;
        });
        return other && EtherPlay::hobPicture(*other);
    }));
    ASSERT_EQ(round().getSpeedMul().current_.x, 1.0f);
    SceneNode& picture = *EtherPlay::hobPicture(*other);
    const Vector3 from = picture.getPosition();
    const float before = EtherPlay::advanceInOneFrame(game_, *other);
    EXPECT_GT(before, 0.0f);
    const Vector3 to = picture.getPosition();
    EXPECT_GT(to.x, from.x) << "the rails lead from the left edge to the right";
    const Vector2 expected = other->getPosition(*other->animProgress_);
    EXPECT_EQ(Vector2(to.x, to.y), expected) << "the picture stands where its progress says";

    Harness::gameState(game_).getScriptContext().executeLuaScriptFromString(
        "gotoState('drift.drift.searchable-00', 'found')");
    game_.step(frame, 11);
    const auto& key = static_cast<const Gamecore::EtherHobSearchableObject&>(*round().getObjects()[0]);
    EXPECT_TRUE(key.found_);
    EXPECT_FALSE(key.animProgress_);
    EXPECT_NEAR(EtherPlay::advanceInOneFrame(game_, *other) / before, 1.5f, 1e-3f);
}

// The drift's round lists its two things in the HUD, as every hidden-object
// round does; a find leaves its entry dimmed, and both end the drift's goal.
TEST_F(EtherDriftPlayTest, TheHudListsTheThingsToFindAndTheirFinds)
{
    using FsmStates::HudStates::Hob;
    Hob* list = active<Hob>(game_);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getListType(), FsmStates::HudStates::HobBase::ImageList);
    ASSERT_EQ(list->getTargets().size(), 2u);
    for (const FsmStates::HudStates::HobBase::Target& target : list->getTargets())
        EXPECT_TRUE(target.active_->isVisible()) << target.object_->getId();

    // The key taken as its click script takes it: reported, then on to "found".
    Gamecore::ScriptContext& scripts = Harness::gameState(game_).getScriptContext();
    scripts.executeLuaScriptFromString("notifyHobObjectClicked('drift.drift.searchable-00')\n"
                                       "gotoState('drift.drift.searchable-00', 'active_clicked')");
    ASSERT_TRUE(stepUntil(game_, [&] { return list->getTargets()[0].inactive_->isVisible(); })) << "the key found";
    EXPECT_FALSE(list->getTargets()[0].active_->isVisible());
    EXPECT_TRUE(list->getTargets()[1].active_->isVisible());

    const Gamecore::Map& ether =
        static_cast<Gamecore::Journal&>(EtherPlay::model(game_).getJournal()).getMap(Gamecore::MID_CityLab);
    scripts.executeLuaScriptFromString("addMapMarker('city_lab', 'goal_drift')");
    scripts.executeLuaScriptFromString("gotoState('drift.drift.searchable-01', 'found')");
    ASSERT_TRUE(stepUntil(game_, [&] { return !ether.isMarkerActive("goal_drift"); })) << "the round's end";
}

const Gui::Widget& hintBottle(const GameHarness& game)
{
    const Gui::Widget* button = active<FsmStates::Hud>(game)->getGui().getRootWidget().findWidget(
        CrcString(FsmStates::HudStates::HintsBase::hintButtonName), false);
    EXPECT_NE(button, nullptr);
    return *button;
}

// The hint search sends the effect to where the object will wait; the
// bottle's flight dropped by a section change lets it go.
TEST_F(EtherDriftPlayTest, AFullBottlesHintFreezesItsObjectUntilTheFlightIsDropped)
{
    Gamecore::SpecModel& model = EtherPlay::model(game_);
    model.setHintBottleEnabled(true);
    model.setHintAutoRefill(false);
    Harness::post(game_, HudEvents::ShowHints(true));
    game_.step(frame);
    ASSERT_NE(active<FsmStates::HudStates::HintsOpen>(game_), nullptr);

    // A searchable object on its way to the hint zone: one already in it may
    // leave it during the click, and the search then offers another hint.
    ASSERT_TRUE(stepUntil(game_, [&] {
        for (std::uint32_t id = 0; id < round().getNumSearchableObjects(); ++id)
        {
            if (!round().isSearchableObjectVisible(id))
                continue;
            const std::optional<float> arrival = round().estimateSearchableObjectArrivalToHintZone(id);
            if (arrival && *arrival >= 0.5f)
                return true;
        }
        return false;
    }));
    game_.root().getFsm().processEvent(HudEvents::IncrementHintProgress(1.0f));
    HintEffectProbe::seen().clear();
    Harness::click(game_, hintBottle(game_));
    ASSERT_TRUE(stepUntil(
        game_, [] { return !HintEffectProbe::seen().empty(); }, 10));
    const HudEvents::PlayHintVfx effect = HintEffectProbe::seen().front();
    EXPECT_EQ(model.getHintProgress(), 0.0f);
    ASSERT_EQ(effect.callback_, static_cast<HintVfxCallback*>(&round()));
    ASSERT_GE(effect.hintId_, 0);
    ASSERT_LT(std::uint32_t(effect.hintId_), round().getNumSearchableObjects());
    const auto& object =
        static_cast<const Gamecore::EtherHobSearchableObject&>(*round().getObjects()[std::size_t(effect.hintId_)]);
    ASSERT_TRUE(object.freezeProgress_);
    ASSERT_TRUE(effect.targetPosition_);
    EXPECT_EQ(*effect.targetPosition_, object.getPosition(*object.freezeProgress_))
        << "the effect flies to where the object will wait";

    ASSERT_TRUE(stepUntil(game_, [&] { return object.animProgress_ == object.freezeProgress_; }));
    SceneNode& picture = *EtherPlay::hobPicture(object);
    const Vector3 waiting = picture.getPosition();
    game_.step(frame, 20);
    EXPECT_EQ(object.animProgress_, object.freezeProgress_);
    EXPECT_EQ(picture.getPosition(), waiting) << "it waits in the zone";

    // A section change drops the flight; its target still hears of it.
    game_.root().getFsm().processEvent(GameplayEvents::NotifySectionChanging());
    EXPECT_TRUE(active<FsmStates::HudStates::Hints>(game_)->getFlights().empty());
    EXPECT_GT(EtherPlay::advanceInOneFrame(game_, object), 0.0f) << "it moves on once the flight is dropped";
}
}
