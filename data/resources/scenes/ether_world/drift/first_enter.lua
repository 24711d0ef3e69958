-- The first time in the drift: it shows on the journal's ether map.
addKnownMapLocation("city_lab", "drift")
