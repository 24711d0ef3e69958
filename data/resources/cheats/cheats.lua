-- The scripts of the developer's cheat words, one function each.

cabinet = "workshop.workshop.cabinet"

-- Opens the yard's gate and Velto's cabinet, wherever the player stands. The
-- open cabinet stays "empty" until the lens is whole.
function openUp()
    gotoStateOnce("yard.yard.gate", "open")
    if isInState(cabinet, "locked") then
        gotoState(cabinet, isInventoryItemAssembled("lens_shard") and "open" or "empty")
    end
end

-- Gives the three lens shards; the lens is whole for a cabinet already open.
function allShards()
    for shard = 1, 3 do
        addInventoryItem("lens_shard")
    end
    if isInState(cabinet, "empty") then
        gotoState(cabinet, "open")
    end
end

-- Goes down to the cellar, past Velto's note on the stairs.
function downStairs()
    gotoLocation("lower/cellar", false)
end

-- Goes to Velto's workshop, its mini-games a click away.
function toWorkshop()
    gotoLocation("workshop")
end

-- Goes to the attic, its mini-games a click away.
function toAttic()
    gotoLocation("attic")
end

-- Goes to Velto's laboratory, its mini-games a click away.
function toLab()
    gotoLocation("13_main_room_3")
end
