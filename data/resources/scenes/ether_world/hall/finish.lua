-- Run by the symbol hunt once every symbol is found: its goal is done, the
-- door to the other side now leads back to the workshop, and the drift is
-- the ether's next goal.
global.ether_solved = true
if isMapMarkerActive("city_lab", "goal_symbols") then
    removeMapMarker("city_lab", "goal_symbols")
end
if not isMapMarkerActive("city_lab", "goal_drift") then
    addMapMarker("city_lab", "goal_drift")
end
