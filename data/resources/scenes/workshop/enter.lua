-- Entering the workshop's main view, also back from the desk. Up from the
-- dark cellar, the hint bottle works again. Back from the finished desk with
-- its shard, that step is done.
include("/scenes/common/story")

global.workshop_visits = (global.workshop_visits or 0) + 1
if global.cellar_dark then
    global.cellar_dark = false
    disableHintBottleInterference()
end
if isInState("workshop.workshop.to_desk", "visible") and isMapMarkerActive(house_map, "goal_desk_shard") then
    onShardFound("goal_desk_shard")
end
