-- Run once a lens shard has flown into the inventory, from the attic's beam
-- or the cellar's fuse box: says how far the lens is, and the step that gave
-- the shard is done.
include("/scenes/common/story")

function onShardLanded()
    if isInventoryItemAssembled("lens_shard") then
        showReactiveTextInMousePos("hints/shards_complete")
    else
        showReactiveTextInMousePos("hints/shards_missing")
    end
    if isInState("attic.attic.shard", "taken") and isMapMarkerActive(house_map, "goal_beam_shard") then
        onShardFound("goal_beam_shard")
    elseif isInState("cellar.fusebox.shard", "taken") and isMapMarkerActive(house_map, "goal_fuse_shard") then
        onShardFound("goal_fuse_shard")
    end
end
