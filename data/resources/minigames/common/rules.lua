-- Each mini-game's rules box: its text "rules/<name>" and the picture of the
-- game beside its configuration, written out so that the scan for resources
-- finds the picture. The help button shows it through help_<name>, the first
-- opening through open_<name>; the flag that it was shown is a global
-- variable, so a continued game keeps it. Each picture is drawn at twice its
-- size, its middle over the box's, so that it fills the box above the text.
local rules = {
    shed_lock = function()
        messageBoxPicture("rules/shed_lock", nil, "/minigames/pz07_shuffle/rules.png", 256, 192, 64, 0)
    end,
    wall_safe = function()
        messageBoxPicture("rules/wall_safe", nil, "/minigames/pz09_safe_cracking/rules.png", 256, 192, 64, 0)
    end,
    spare_parts_box = function()
        messageBoxPicture("rules/spare_parts_box", nil, "/minigames/pz01_spare_parts_box/rules.png", 256, 192, 64, 0)
    end,
    safe = function()
        messageBoxPicture("rules/safe", nil, "/minigames/pz18_simple_safe/rules.png", 256, 192, 64, 0)
    end,
    drafting_table = function()
        messageBoxPicture("rules/drafting_table", nil, "/minigames/pz13_drawing_completion/rules.png", 256, 192, 64, 0)
    end,
    notice_board = function()
        messageBoxPicture("rules/notice_board", nil, "/minigames/pz02_announcements_board/rules.png", 256, 192, 64, 0)
    end,
    torn_sketch = function()
        messageBoxPicture("rules/torn_sketch", nil, "/minigames/pz10_assembling_the_drawing/rules.png", 256, 192, 64, 0)
    end,
    control_unit = function()
        messageBoxPicture("rules/control_unit", nil, "/minigames/pz03_ecu_wires_connection/rules.png", 256, 192, 64, 0)
    end,
    coil = function()
        messageBoxPicture("rules/coil", nil, "/minigames/pz14_turning_on_velto_coil/rules.png", 256, 192, 64, 0)
    end,
    office_door = function()
        messageBoxPicture("rules/office_door", nil, "/minigames/pz05_opening_veltos_office/rules.png", 256, 192, 64, 0)
    end,
    teleport = function()
        messageBoxPicture("rules/teleport", nil, "/minigames/pz04_teleport_control/rules.png", 256, 192, 64, 0)
    end,
    assembly_door = function()
        messageBoxPicture("rules/assembly_door", nil, "/minigames/pz06_assembly_room_door/rules.png", 256, 192, 64, 0)
    end,
    pole = function()
        messageBoxPicture("rules/pole", nil, "/minigames/pz27_electric_pole/rules.png", 256, 192, 64, 0)
    end,
    crypto = function()
        messageBoxPicture("rules/crypto", nil, "/minigames/pz12_crypto_book/rules.png", 256, 192, 64, 0)
    end,
    pigeon_catch = function()
        messageBoxPicture("rules/pigeon_catch", nil, "/minigames/pz25_pigeon_catch/rules.png", 256, 192, 64, 0)
    end,
    pipes = function()
        messageBoxPicture("rules/pipes", nil, "/minigames/pz26_pipes/rules.png", 256, 192, 64, 0)
    end,
    boltbar = function()
        messageBoxPicture("rules/boltbar", nil, "/minigames/pz24_opening_veltos_office/rules.png", 256, 192, 64, 0)
    end,
    xray = function()
        messageBoxPicture("rules/xray", nil, "/minigames/pz23_x_ray/rules.png", 256, 192, 64, 0)
    end,
    pigeons_nest = function()
        messageBoxPicture("rules/pigeons_nest", nil, "/minigames/pz22_pigeons_nest/rules.png", 256, 192, 64, 0)
    end,
    gears = function()
        messageBoxPicture("rules/gears", nil, "/minigames/pz11_gears/rules.png", 256, 192, 64, 0)
    end,
    address = function()
        messageBoxPicture("rules/address", nil, "/minigames/pz16_getting_the_address/rules.png", 256, 192, 64, 0)
    end,
    hatch = function()
        messageBoxPicture("rules/hatch", nil, "/minigames/pz20_shaft_hatch/rules.png", 256, 192, 64, 0)
    end,
    lock = function()
        messageBoxPicture("rules/lock", nil, "/minigames/pz21_combination_lock/rules.png", 256, 192, 64, 0)
    end,
    telephone = function()
        messageBoxPicture("rules/telephone", nil, "/minigames/pz19_disc_telephone/rules.png", 256, 192, 64, 0)
    end,
    music_box = function()
        messageBoxPicture("rules/music_box", nil, "/minigames/pz17_music_box/rules.png", 256, 192, 64, 0)
    end,
}

for name, show in pairs(rules) do
    _G["help_" .. name] = show
    _G["open_" .. name] = function()
        local shown = "rules_shown_" .. name
        if not global[shown] then
            global[shown] = true
            show()
        end
    end
end
