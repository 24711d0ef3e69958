-- The first time in the laboratory: the journal's goals name its devices,
-- the machines, the locks and the things on the desk. They come quietly,
-- with no banner over the devices; the journal's button shows the news.
include("/scenes/common/story")

for _, goal in ipairs({"goal_lab_machines", "goal_lab_locks", "goal_lab_desk"}) do
    if not isMapMarkerActive(house_map, goal) then
        addMapMarker(house_map, goal, true)
    end
end
playJournalUpdateVfx()
