-- Entering the workshop's main view, also back from the desk. Up from the
-- dark cellar, the hint bottle works again.
global.workshop_visits = (global.workshop_visits or 0) + 1
if global.cellar_dark then
    global.cellar_dark = false
    disableHintBottleInterference()
end
