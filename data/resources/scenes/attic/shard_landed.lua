-- Run once a lens shard has flown into the inventory: says how far the lens is.

function onShardLanded()
    if isInventoryItemAssembled("lens_shard") then
        showReactiveTextInMousePos("hints/shards_complete")
    else
        showReactiveTextInMousePos("hints/shards_missing")
    end
end
