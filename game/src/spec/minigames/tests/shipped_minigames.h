/*
 * Pairs the registry name of each listed mini-game with the path of its configuration, so that
 * tests can loop over the sample data without entering a location.
 */
#pragma once

namespace MinigameSample
{
// A mini-game of the sample data by its registry name.
struct ShippedMinigame
{
    // Not derivable from the folder: "jigsaw" is configured in pz10_assembling_the_drawing.
    const char* registryName;
    // Its configuration file below "/minigames/".
    const char* file;
};

// The size follows from the rows, so a new game needs only a new row. Paths are given whole
// because file names differ too: assembly_room_door uses assembly_door.xml where the others use
// config.xml. Being inline, the table is one object shared by all files that include it.
inline constexpr ShippedMinigame shippedMinigames[] = {
    {"spare_parts_box", "pz01_spare_parts_box/config.xml"},
    {"announcements_board", "pz02_announcements_board/config.xml"},
    {"ecu_wires_connection", "pz03_ecu_wires_connection/config.xml"},
    {"teleport_control", "pz04_teleport_control/config.xml"},
    {"opening_veltos_office", "pz05_opening_veltos_office/config.xml"},
    {"assembly_room_door", "pz06_assembly_room_door/assembly_door.xml"},
    {"shuffle", "pz07_shuffle/config.xml"},
    {"safe_cracking", "pz09_safe_cracking/config.xml"},
    {"jigsaw", "pz10_assembling_the_drawing/config.xml"},
    {"control_panel_junction", "pz11_gears/config.xml"},
    {"crypto_book", "pz12_crypto_book/config.xml"},
    {"drawing_completion", "pz13_drawing_completion/config.xml"},
    {"turning_on_velto_coil", "pz14_turning_on_velto_coil/config.xml"},
    {"getting_the_address", "pz16_getting_the_address/config.xml"},
    {"music_box", "pz17_music_box/config.xml"},
    {"simple_safe", "pz18_simple_safe/config.xml"},
    {"disc_telephone", "pz19_disc_telephone/config.xml"},
    {"shaft_hatch", "pz20_shaft_hatch/config.xml"},
    {"combination_lock", "pz21_combination_lock/config.xml"},
    {"pigeons_nest", "pz22_pigeons_nest/config.xml"},
    {"x_ray", "pz23_x_ray/config.xml"},
    {"opening_bolt_bar_lock", "pz24_opening_veltos_office/config.xml"},
    {"pigeon_catch", "pz25_pigeon_catch/config.xml"},
    {"pipes", "pz26_pipes/config.xml"},
    {"electric_pole", "pz27_electric_pole/config.xml"},
};
}
