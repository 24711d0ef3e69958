-- Entering the yard, also back from the well: the wind blows while the
-- player is outside.
include("/scenes/common/ambience")

startWind()
