-- Through the mirror for the first time: the world loses its colours in a
-- splash, the journal's ether map opens with the hall and its hunt, and the
-- hunt's rules show.
-- The gray effect first: only the gray effect plays a splash.
enableGrayVisualEffect(true)
playGrayscaleSplashFx(5)
enableMap("city_lab")
addMapMarker("city_lab", "goal_symbols")
messageBoxPicture("rules/ether_hunt", nil, "/scenes/ether_world/hall/rules.png", 256, 192, 64, 0)
