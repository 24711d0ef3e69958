-- Run by the intro's ending: the HUD's inventory, journal and hint bottle
-- come on, the bottle starts filling by itself, and the tutorial shows the
-- bottle; closing that step points at the gate.
enableInventory()
enableJournal()
enableHintBottle()
enableHintAutoRefill()
showInfoHintBottleTutorial(982, 720, "tutorial/hint_bottle", "/scenes/yard/tutorials.lua#showGateStep")
