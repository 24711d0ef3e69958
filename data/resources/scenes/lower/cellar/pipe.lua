-- The pipe under the cellar's ceiling: a drop falls every few seconds
-- while the player is down here (the cellar's enter script starts it).

---dripping
function onTimer(this, name)
    playSfx("/sound/sfx/drip.ogg")
    startTimer(this, name, 2.5)
end
