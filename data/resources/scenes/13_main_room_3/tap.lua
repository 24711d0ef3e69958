-- The tap beside the pipes: a drop falls every few seconds while the left
-- pipe pours, and it stays dry once that pipe is shut (the laboratory's
-- enter script starts it).

---dripping
function onTimer(this, name)
    if pz26_isPipeSolved("pipes", 0) then
        gotoState(this, "dry")
        return
    end
    playSfx("/sound/sfx/drip.ogg")
    startTimer(this, name, 2.5)
end
