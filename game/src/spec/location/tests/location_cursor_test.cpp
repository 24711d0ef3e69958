// The product's location state hands the cursor to the drifting round: a
// searchable object under the cursor slows down, and speeds up again once
// the cursor leaves it.
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/ether/tests/ether_play.h"

#include "engine/internals/engine/scene_node.h"

#include <gtest/gtest.h>

namespace
{
using LocationPlay::frame;
using LocationPlay::stepUntil;

// The drift slows a searchable object to 0.3 within 40 units of its
// picture, changing the factor by 2 a second.
TEST(LocationCursor, ASearchableObjectUnderTheCursorSlowsDownInTheDrift)
{
    GameHarness game;
    EtherPlay::enterDrift(game);
    ASSERT_FALSE(HasFatalFailure());
    game.pushMouseMove(EtherPlay::quietX, EtherPlay::quietY);
    game.step(frame);

    // Well inside the screen, clear of the HUD, and far from its rail's end.
    const Gamecore::EtherHobObjectBase* object = nullptr;
    ASSERT_TRUE(stepUntil(game, [&] {
        object = EtherPlay::findObject(game, [](const Gamecore::EtherHobObjectBase& each) {
            if (!each.asSearchable() || !each.animProgress_ || !EtherPlay::hobPicture(each))
                return false;
            const Vector2 at = each.getPosition(*each.animProgress_);
            return *each.animProgress_ < 0.6f && at.x > 150.0f && at.x < 850.0f && at.y > 100.0f && at.y < 520.0f;
        });
        return object != nullptr;
    }));
    const float free = EtherPlay::advanceInOneFrame(game, *object);
    ASSERT_GT(free, 0.0f);
    EXPECT_EQ(object->slowdown_.current_.x, 1.0f);

    const Vector3 at = EtherPlay::hobPicture(*object)->getPosition();
    game.pushMouseMove(int(at.x), int(at.y));
    ASSERT_TRUE(stepUntil(
        game, [&] { return object->slowdown_.current_.x == 0.3f; }, 10))
        << "the cursor at " << at.x << "," << at.y << " reached the round";
    EXPECT_NEAR(EtherPlay::advanceInOneFrame(game, *object) / free, 0.3f, 1e-3f);

    game.pushMouseMove(EtherPlay::quietX, EtherPlay::quietY);
    ASSERT_TRUE(stepUntil(
        game, [&] { return object->slowdown_.current_.x == 1.0f; }, 10));
    EXPECT_NEAR(EtherPlay::advanceInOneFrame(game, *object) / free, 1.0f, 1e-3f);
    EXPECT_EQ(LocationPlay::errors(game), "");
}
}
