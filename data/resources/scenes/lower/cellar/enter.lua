-- Entering the cellar: the pipe starts dripping.
startTimerOnce("cellar.pipe", "drip", 1)
