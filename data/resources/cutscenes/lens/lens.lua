-- The lens cutscene's scripts.

-- The skip button, and the video's end: the cutscene closes. At the video's
-- end it is closing already, and the second request finds it closed.
function lensSeen()
    finishCutscene(false)
end
