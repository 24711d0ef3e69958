-- Each mini-game's rules box: its text "rules/<name>" and the picture of the
-- game beside its configuration. The help button shows it through
-- help_<name>, the first opening through open_<name>; the flag that it was
-- shown is a global variable, so a continued game keeps it.
local folders = {
    shed_lock = "pz07_shuffle",
    wall_safe = "pz09_safe_cracking",
    spare_parts_box = "pz01_spare_parts_box",
    safe = "pz18_simple_safe",
    drafting_table = "pz13_drawing_completion",
    notice_board = "pz02_announcements_board",
    torn_sketch = "pz10_assembling_the_drawing",
    control_unit = "pz03_ecu_wires_connection",
    coil = "pz14_turning_on_velto_coil",
    office_door = "pz05_opening_veltos_office",
    teleport = "pz04_teleport_control",
    assembly_door = "pz06_assembly_room_door",
    pole = "pz27_electric_pole",
    crypto = "pz12_crypto_book",
    pigeon_catch = "pz25_pigeon_catch",
    pipes = "pz26_pipes",
    boltbar = "pz24_opening_veltos_office",
    xray = "pz23_x_ray",
    pigeons_nest = "pz22_pigeons_nest",
    gears = "pz11_gears",
    address = "pz16_getting_the_address",
    hatch = "pz20_shaft_hatch",
    lock = "pz21_combination_lock",
    telephone = "pz19_disc_telephone",
    music_box = "pz17_music_box",
}

-- Named, not written out in the call: the scan for resources reads only
-- literal arguments.
local function showRules(name)
    local text = "rules/" .. name
    local picture = "/minigames/" .. folders[name] .. "/rules.png"
    messageBoxPicture(text, nil, picture, 128, 96)
end

for name in pairs(folders) do
    _G["help_" .. name] = function()
        showRules(name)
    end
    _G["open_" .. name] = function()
        local shown = "rules_shown_" .. name
        if not global[shown] then
            global[shown] = true
            showRules(name)
        end
    end
end
