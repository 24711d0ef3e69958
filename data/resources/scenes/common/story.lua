-- The story's thread through the house (the game marks each place on the map
-- as the player reaches it): the journal's goals on the house map come and go
-- with the lens shards, Velto's notes are kept as story pages,
-- and Velto calls at each shard. Scripts take it in with
-- include("/scenes/common/story").

house_map = "present_days"

-- A goal of the house map, once: a second visit must not log a warning.
function giveGoal(goal)
    if not isMapMarkerActive(house_map, goal) then
        addMapMarker(house_map, goal)
    end
end

-- A goal done: it leaves the map and the chapter's list.
function finishGoal(goal)
    if isMapMarkerActive(house_map, goal) then
        removeMapMarker(house_map, goal, true)
    end
end

-- One of Velto's notes read: it becomes a page of the journal's story.
function keepNote(note)
    if not isMapMarkerActive(house_map, note) then
        addMapMarker(house_map, note)
        playJournalUpdateVfx()
    end
end

-- A lens shard has reached the inventory, its step's goal done. Velto says
-- how far the lens is; once he has said the last, the lens's goal follows.
function onShardFound(goal)
    finishGoal(goal)
    local found = incrementGlobal("shards_found")
    if found == 1 then
        showVeltoMessage("cheerful", "velto/shard_one:/sound/voices/velto/shard_one.ogg")
    elseif found == 2 then
        showVeltoMessage("cheerful", "velto/shard_two:/sound/voices/velto/shard_two.ogg")
    else
        showVeltoMessage("cheerful", "velto/shard_all:/sound/voices/velto/shard_all.ogg",
                         "/scenes/common/story.lua#onLensCallHeard")
    end
end

-- Run when the player leaves Velto's call about the last shard.
function onLensCallHeard()
    giveGoal("goal_lens")
end
