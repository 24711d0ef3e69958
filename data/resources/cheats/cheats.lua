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

-- Goes to the attic, its mini-games a click away.
function toAttic()
    gotoLocation("attic")
end
