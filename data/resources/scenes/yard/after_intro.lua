-- Run by the intro's ending: the HUD's inventory, journal and hint bottle
-- come on, the bottle starts filling by itself, and the tutorial shows the
-- bottle; closing that step points at the gate. The journal's house map opens
-- with the yard on it, the first goal and the intro's page, and Velto calls
-- to welcome the player.
include("/scenes/common/story")

enableInventory()
enableJournal()
enableHintBottle()
enableHintAutoRefill()
enableMap(house_map)
giveGoal("goal_gate")
keepNote("note_intro")
showVeltoMessage("cheerful", "velto/welcome:/sound/voices/velto/welcome.ogg")
keepNote("note_welcome")
showInfoHintBottleTutorial(102, 720, "tutorial/hint_bottle", "/scenes/yard/tutorials.lua#showGateStep")
