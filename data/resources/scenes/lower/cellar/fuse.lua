-- A fuse lever in the fuse box: a click flips it and the lever its variable
-- "partner" names; the last lever to go up with the others opens the box.

function flip(path)
    if isInState(path, "up") then
        gotoState(path, "down")
    else
        gotoState(path, "up")
    end
end

function flipWithPartner(this)
    flip(this)
    local partner = getObjectVar(this, "partner")
    if not isEmpty(partner) then
        flip(partner)
    end
end

---down
function onLMouseUp(this)
    flipWithPartner(this)
end

---up
function onLMouseUp(this)
    flipWithPartner(this)
end

-- The levers change one after another: the last of them sees the others up.
function onStateEnter(this, from)
    if isInState("fuse1", "up") and isInState("fuse2", "up") and isInState("fuse3", "up") then
        openFuseBox()
    end
end

-- The light is back: the cellar no longer disturbs the hint bottle.
function openFuseBox()
    endScriptPuzzle("panel")
    gotoState("panel", "open")
    gotoState("shard", "lying")
    if global.cellar_dark then
        global.cellar_dark = false
        disableHintBottleInterference()
    end
end
