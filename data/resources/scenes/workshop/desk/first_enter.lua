-- The first look at Velto's desk starts its hidden-object round.
startHobRound("desk", "desk")
