-- The laboratory's devices under the journal's goals that name them: each
-- device solved becomes a page of the story ("note_lab_<section>"), and a
-- goal is done, struck through in the chapter's list, once every device it
-- names is solved. Each device's game runs solved_<section> as it finishes;
-- the flags are global variables, so a continued game keeps them.
include("/scenes/common/story")

local goals = {
    {"goal_lab_machines", {"pole", "pipes", "gears", "xray", "address"}},
    {"goal_lab_locks", {"hatch", "lock", "boltbar", "crypto"}},
    {"goal_lab_desk", {"telephone", "music_box", "pigeons_nest", "pigeon_catch"}},
}

function labDeviceSolved(device)
    global["lab_solved_" .. device] = true
    keepNote("note_lab_" .. device)
    for _, goal in ipairs(goals) do
        local done = true
        for _, name in ipairs(goal[2]) do
            done = done and global["lab_solved_" .. name] == true
        end
        if done and isMapMarkerActive(house_map, goal[1]) then
            finishGoal(goal[1])
        end
    end
end

for _, goal in ipairs(goals) do
    for _, device in ipairs(goal[2]) do
        _G["solved_" .. device] = function()
            labDeviceSolved(device)
        end
    end
end
