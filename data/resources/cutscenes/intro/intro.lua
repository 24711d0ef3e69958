-- The intro's scripts: the buttons end it or move to the next text, and the
-- well's text turns the player's eye to it.

function skipIntro()
    finishCutscene(false)
    -- The yard hands the player the HUD and the first tutorial steps.
    include("/scenes/yard/after_intro")
end

function nextText()
    moveToNextCutsceneSubtitles()
end

function lookAtWell()
    playSfx("/sound/sfx/drip.ogg")
end
