-- The first time in the attic: one more place of the house seen, and the
-- story's second chapter begins with the shard on the high beam.
include("/scenes/common/story")

global.places_seen = (global.places_seen or 0) + 1
startNewChapter()
giveGoal("goal_beam_shard")
