-- The lens shard once the grapple has pulled it down: a click sends it
-- flying from the mouse into the inventory, where the shards count towards
-- the lens's three.

---lying
function onLMouseUp(this)
    addInventoryItemFromMouse("lens_shard", "shard_landed.lua#onShardLanded")
    gotoState(this, "taken")
end
