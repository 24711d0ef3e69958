-- The wind outside Velto's house. Leaving a location stops every loop; a
-- section may be entered again while its location stays, so the wind is
-- started only when it is not blowing yet. The loop's path stays written
-- out here for the dependency scan.

function startWind()
    if not isLoopedSoundPlaying("wind") then
        playLoopedSound("/sound/sfx/wind.ogg", "wind", true, 1)
    end
end
