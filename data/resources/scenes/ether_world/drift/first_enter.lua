-- The first look at the drift starts its round: the HUD lists the key and
-- the lamp, the drifting things to find.
startHobRound("drift", "drift")
