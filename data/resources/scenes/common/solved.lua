-- The house's mini-games outside the laboratory: each one solved becomes a
-- page of the journal's story ("note_<section>"), and its place in the room is
-- drawn solved from then on. Each game runs solved_<section> as it finishes.
include("/scenes/common/story")

local places = {
    shed_lock = "yard.yard.to_shed_lock",
    spare_parts_box = "workshop.workshop.to_spare_parts_box",
    wall_safe = "workshop.workshop.to_wall_safe",
    drafting_table = "attic.attic.to_drafting_table",
    notice_board = "attic.attic.to_notice_board",
    torn_sketch = "attic.attic.to_torn_sketch",
    control_unit = "cellar.cellar.to_control_unit",
    coil = "cellar.cellar.to_coil",
    office_door = "cellar.cellar.to_office_door",
    teleport = "cellar.cellar.to_teleport",
    assembly_door = "cellar.cellar.to_assembly_door",
}

for game, place in pairs(places) do
    _G["solved_" .. game] = function()
        keepNote("note_" .. game)
        gotoState(place, "visible")
    end
end
