-- An item out of reach: only the inventory item named by the object's
-- variable "using_item" gets it; "inventory_item" names what the player gets.

function pickUp(this)
    addInventoryItem(getObjectVar(this, "inventory_item"))
    gotoState(this, "picked")
end

---active
function onInventoryItemApplied(this, item)
    if item == getObjectVar(this, "using_item") then
        dropInventoryItem()
        pickUp(this)
    else
        showReactiveTextInMousePos("hints/wrong_item")
    end
end

function onLMouseUp(this)
    showReactiveTextInMousePos("hints/nothing_here")
end
