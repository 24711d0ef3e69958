-- Entering the cellar: the pipe starts dripping and the dark cellar slowly
-- comes into view. Until the fuse box works the dark disturbs the hint
-- bottle; the workshop's enter script calms it when the player goes up.
startTimerOnce("cellar.pipe", "drip", 1)
fadeInLoc(1.5)
global.cellar_visits = (global.cellar_visits or 0) + 1
if not global.cellar_dark and not isInState("cellar.fusebox.panel", "open") then
    global.cellar_dark = true
    enableHintBottleInterference()
end
