-- Velto's cabinet: locked until the item named by its variable "needs_item"
-- is used on it; it sparks as it swings open. Open, it takes the whole lens.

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
-- The lens belongs in the cabinet: once whole, it shows what Velto saw
-- through it, and his last note closes the story.
function onInventoryItemApplied(this, item)
    if item ~= "lens_shard" then
        showReactiveTextInMousePos("hints/wrong_item")
    elseif not isInventoryItemAssembled("lens_shard") then
        showReactiveTextInMousePos("hints/shards_missing")
    else
        dropInventoryItem()
        removeInventoryItem("lens_shard")
        startCutscene("/cutscenes/lens.xml")
        messageBox("notes/last", "/scenes/workshop/last_note.lua#onLastNoteClosed")
    end
end

function onLMouseUp(this)
    showReactiveTextInMousePos("hints/nothing_here")
end
