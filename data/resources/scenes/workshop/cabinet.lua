-- Velto's cabinet: locked until the item named by its variable "needs_item"
-- is used on it; it sparks as it swings open. Open, it takes the whole lens;
-- it stays "empty" until the lens is whole.

---locked
function onInventoryItemApplied(this, item)
    if item == getObjectVar(this, "needs_item") then
        -- The key has done its work: it leaves the bar.
        dropInventoryItem()
        removeInventoryItem(item)
        -- Sparks fly from the lock while the door fades away.
        playParticleFx(this, "../../particles/sample_sparks.psysl", 0.4)
        if isInventoryItemAssembled("lens_shard") then
            gotoState(this, "open")
        else
            gotoState(this, "empty")
        end
    else
        showReactiveTextInMousePos("hints/wrong_item")
    end
end

function onLMouseUp(this)
    showReactiveTextInMousePos("hints/cabinet_locked")
end

---empty
function onInventoryItemApplied(this, item)
    if item == "lens_shard" then
        showReactiveTextInMousePos("hints/shards_missing")
    else
        showReactiveTextInMousePos("hints/wrong_item")
    end
end

function onLMouseUp(this)
    showReactiveTextInMousePos("hints/cabinet_empty")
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
    showReactiveTextInMousePos("hints/cabinet_ready")
end
