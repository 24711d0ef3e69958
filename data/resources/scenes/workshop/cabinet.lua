-- Velto's cabinet: locked until the item named by its variable "needs_item"
-- is used on it; it sparks as it swings open.

---locked
function onInventoryItemApplied(this, item)
    if item == getObjectVar(this, "needs_item") then
        dropInventoryItem()
        -- Sparks fly from the lock while the door fades away.
        playParticleFx(this, "../../particles/sample_sparks.psysl", 0.4)
        gotoState(this, "open")
    else
        showReactiveTextInMousePos("hints/wrong_item")
    end
end

function onLMouseUp(this)
    showReactiveTextInMousePos("hints/cabinet_locked")
end

---open
function onLMouseUp(this)
    showReactiveTextInMousePos("hints/nothing_here")
end
