-- An item lying in a section: a click picks it up and it flies from the
-- mouse into the inventory. The object's variable "inventory_item" names the
-- item the player gets.

function pickUp(this)
    addInventoryItemFromMouse(getObjectVar(this, "inventory_item"))
    gotoState(this, "picked")
end

---active
function onLMouseUp(this)
    pickUp(this)
end

-- Items are put together in the bar, not on what still lies here: the
-- item goes back, and a remark says why.
function onInventoryItemApplied(this, item)
    dropInventoryItem()
    showReactiveTextInMousePos("hints/pick_up_first")
end
