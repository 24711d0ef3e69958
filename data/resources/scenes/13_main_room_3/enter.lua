-- Entering the laboratory: its lamps are lit, so the cellar's dark no longer
-- disturbs the hint bottle.
if global.cellar_dark then
    global.cellar_dark = false
    disableHintBottleInterference()
end
-- The tap drips until the pipes shut it.
startTimerOnce("main_room.tap", "drip", 1)
