-- The scripts of the developer's cheat words, one function each.

-- Opens the yard's gate and Velto's cabinet, wherever the player stands.
function openUp()
    gotoStateOnce("yard.yard.gate", "open")
    gotoStateOnce("workshop.workshop.cabinet", "open")
end

-- Gives the three lens shards.
function allShards()
    for shard = 1, 3 do
        addInventoryItem("lens_shard")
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
