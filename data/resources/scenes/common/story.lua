-- The story's thread through the house (the game marks each place on the map
-- as the player reaches it): the journal's goals on the house map are given
-- and done with the lens shards, and the story's pages follow it from the
-- intro: every call of Velto's, every shard and every note of his is kept as
-- a page. Scripts take it in with include("/scenes/common/story").

house_map = "present_days"

-- A goal of the house map, once: a second visit must not log a warning.
function giveGoal(goal)
    if not isMapMarkerActive(house_map, goal) then
        addMapMarker(house_map, goal)
    end
end

-- A goal done: it leaves the map and stays in the chapter's list, struck
-- through.
function finishGoal(goal)
    if isMapMarkerActive(house_map, goal) then
        removeMapMarker(house_map, goal)
    end
end

-- One of Velto's notes read: it becomes a page of the journal's story.
function keepNote(note)
    if not isMapMarkerActive(house_map, note) then
        addMapMarker(house_map, note)
        playJournalUpdateVfx()
    end
end

-- A lens shard has reached the inventory, its step's goal ("goal_<where>")
-- done and the shard kept as the page "note_<where>". Velto says how far the
-- lens is; once he has said the last, the lens's goal follows.
function onShardFound(goal)
    finishGoal(goal)
    keepNote("note_" .. string.sub(goal, 6))
    -- A cabinet opened before the lens was whole waits for it now, and the
    -- hint bottle points at it.
    if isInventoryItemAssembled("lens_shard") and isInState("workshop.workshop.cabinet", "empty") then
        gotoState("workshop.workshop.cabinet", "open")
    end
    -- Each call is a page of the story too. The calls are written out, so
    -- that what they show and play is loaded with the location.
    local found = incrementGlobal("shards_found")
    if found == 1 then
        showVeltoMessage("cheerful", "velto/shard_one:/sound/voices/velto/shard_one.ogg")
        keepNote("note_shard_one")
    elseif found == 2 then
        showVeltoMessage("cheerful", "velto/shard_two:/sound/voices/velto/shard_two.ogg")
        keepNote("note_shard_two")
    else
        showVeltoMessage("cheerful", "velto/shard_all:/sound/voices/velto/shard_all.ogg",
                         "/scenes/common/story.lua#onLensCallHeard")
        keepNote("note_shard_all")
    end
end

-- Run when the player leaves Velto's call about the last shard.
function onLensCallHeard()
    giveGoal("goal_lens")
end
