-- Entering the cellar: the pipe starts dripping and the dark cellar slowly
-- comes into view.
startTimerOnce("cellar.pipe", "drip", 1)
fadeInLoc(1.5)
global.cellar_visits = (global.cellar_visits or 0) + 1
