-- The lens shard on the high beam: the grapple thrown over the beam pulls it
-- down to the floor, where it can be picked up. The grapple stays up there.

---holding
function onInventoryItemApplied(this, item)
    if item ~= "grapple" then
        showReactiveTextInMousePos("hints/wrong_item")
        return
    end
    -- The tutorial's step pointing at the beam has served its turn.
    closeTutorial()
    dropInventoryItem()
    removeInventoryItem("grapple")
    gotoState(this, "empty")
    gotoState("shard", "lying")
end

function onLMouseUp(this)
    showReactiveTextInMousePos("hints/beam_out_of_reach")
end
