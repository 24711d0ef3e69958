-- The first time in the yard: one more place of the house seen, and the
-- arrival plays over it. Its end (after_intro.lua) hands the player the HUD.
global.places_seen = (global.places_seen or 0) + 1
startCutscene("/cutscenes/intro.xml")
