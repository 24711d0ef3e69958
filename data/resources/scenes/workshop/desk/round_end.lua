-- The end of the desk's round: Velto kept the first lens shard among his
-- tools, and nothing more waits at the desk.
addInventoryItem("lens_shard")
gotoState("workshop.workshop.to_desk", "visible")
-- The first full-screen close-up done with: the tutorial points at the
-- HUD's exit sign (hud > fullscreen_exit_rect in config.xml).
showInfoTutorial(61, 645, "tutorial/leave_closeup", "")
