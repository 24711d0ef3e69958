-- The first look at the drift starts its round: the HUD lists the key and
-- the lamp, the drifting things to find, and a line says what to do.
startHobRound("drift", "drift")
showReactiveText("hints/ether_drift_rules")
