-- The key and the lamp both found: a line says so, and the drift's goal is done.
showReactiveText("hints/ether_drift_done")
if isMapMarkerActive("city_lab", "goal_drift") then
    removeMapMarker("city_lab", "goal_drift")
end
