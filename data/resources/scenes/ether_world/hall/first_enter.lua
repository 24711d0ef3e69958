-- Through the mirror for the first time: the world loses its colours in a
-- splash, and the journal's ether map opens with the hall and its hunt.
playGrayscaleSplashFx()
enableGrayVisualEffect(true)
enableMap("city_lab")
addMapMarker("city_lab", "goal_symbols")
