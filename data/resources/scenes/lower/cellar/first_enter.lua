-- The first time in the cellar: one more place of the house seen, the fuse
-- box is the next goal, and Velto warns that the dark disturbs his bottle.
include("/scenes/common/story")

global.places_seen = (global.places_seen or 0) + 1
giveGoal("goal_fuse_shard")
showVeltoMessage("worried", "velto/cellar_dark:/sound/voices/velto/cellar_dark.ogg")
keepNote("note_cellar_dark")
