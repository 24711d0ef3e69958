-- The yard's gate: a click swings it open, and it stays open; through the
-- open gate a click leads to the workshop. Its hinges creak while "creaks"
-- is "1"; once the first creak has died away they are quiet.

---closed
function onLMouseUp(this)
    -- The tutorial's step pointing at the gate has served its turn, and
    -- with it the tutorial: the HUD's side panels come on.
    closeTutorial()
    enableHudSides()
    incrementGlobal("gate_opened")
    if getObjectVar(this, "creaks") == "1" then
        playSfx("/sound/sfx/gate_creak.ogg", "gate_creak", this)
    end
    gotoState(this, "open")
end

---open
function onSfxFinished(this, name)
    if name == "gate_creak" and getGlobalNumber("gate_opened") > 0 then
        setObjectVar(this, "creaks", "0")
    end
end

function onLMouseUp(this)
    gotoLocation("/scenes/workshop.loc")
end
