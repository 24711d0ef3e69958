-- Through the mirror for the first time: the world loses its colours in a
-- splash, and the journal's ether map opens with the hall and its hunt.
-- The gray effect first: only the gray effect plays a splash.
enableGrayVisualEffect(true)
playGrayscaleSplashFx(5)
enableMap("city_lab")
addMapMarker("city_lab", "goal_symbols")
