-- A thing to find in the drift: a click takes it, and the drifting round
-- sees it found by its state. The second of the two found, the drift's goal
-- is done.

---drifting
function onLMouseUp(this)
    gotoState(this, "found")
end

---found
function onStateEnter(this, from)
    local searched = isInState("drift.drift.searchable-00", "found") and isInState("drift.drift.searchable-01", "found")
    if searched and isMapMarkerActive("city_lab", "goal_drift") then
        removeMapMarker("city_lab", "goal_drift")
    end
end
