-- The first time in the laboratory: the journal's goals name its devices,
-- the machines, the locks and the things on the desk.
include("/scenes/common/story")

giveGoal("goal_lab_machines")
giveGoal("goal_lab_locks")
giveGoal("goal_lab_desk")
