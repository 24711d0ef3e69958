-- The house's mini-games outside the laboratory: each one solved becomes a
-- page of the journal's story ("note_<section>"). Each game runs
-- solved_<section> as it finishes.
include("/scenes/common/story")

for _, game in ipairs({"shed_lock", "spare_parts_box", "wall_safe", "drafting_table", "notice_board", "torn_sketch",
                       "control_unit", "coil", "office_door", "teleport", "assembly_door"}) do
    _G["solved_" .. game] = function()
        keepNote("note_" .. game)
    end
end
