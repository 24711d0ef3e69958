-- The first time in the workshop: one more place of the house seen. The way
-- in was the first goal; the desk holds the next.
include("/scenes/common/story")

global.places_seen = (global.places_seen or 0) + 1
finishGoal("goal_gate")
giveGoal("goal_desk_shard")
