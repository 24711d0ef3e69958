-- The scripts of the developer's cheat words, one function each.

-- Opens the yard's gate and Velto's cabinet, wherever the player stands.
function openUp()
    gotoStateOnce("yard.yard.gate", "open")
    gotoStateOnce("workshop.workshop.cabinet", "open")
end

-- Gives the three lens shards. Scripts add items to the inventory only
-- once the inventory's functions are there; until then it says so.
function allShards()
    if addInventoryItem == nil then
        logWarning("allshards: scripts cannot add inventory items yet")
        return
    end
    for shard = 1, 3 do
        addInventoryItem("lens_shard")
    end
end
