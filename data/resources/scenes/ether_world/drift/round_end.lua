-- The key and the lamp both found: the drift's goal is done.
if isMapMarkerActive("city_lab", "goal_drift") then
    removeMapMarker("city_lab", "goal_drift")
end
