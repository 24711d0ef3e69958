-- The house's mini-games outside the laboratory: each one solved becomes a
-- page of the journal's story ("note_<section>"), and a place the room draws
-- shut is drawn open from then on. Each game runs solved_<section> as it
-- finishes.
include("/scenes/common/story")

local opened = {
    shed_lock = "yard.yard.to_shed_lock",
    wall_safe = "workshop.workshop.to_wall_safe",
    office_door = "cellar.cellar.to_office_door",
    assembly_door = "cellar.cellar.to_assembly_door",
}

for _, game in ipairs({"shed_lock", "spare_parts_box", "wall_safe", "drafting_table", "notice_board", "torn_sketch",
                       "control_unit", "coil", "office_door", "teleport", "assembly_door"}) do
    _G["solved_" .. game] = function()
        keepNote("note_" .. game)
        if opened[game] then
            gotoState(opened[game], "visible")
        end
    end
end
