-- Entering the yard, also back from the well: the wind blows while the
-- player is outside.
include("/scenes/common/ambience")

startWind()
global.yard_visits = (global.yard_visits or 0) + 1
