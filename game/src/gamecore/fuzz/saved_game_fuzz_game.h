#pragma once

#include "game/src/gamecore/fuzz/memory_mount.h"

// The game the saved-game fuzzer and its seed writer both use, mounted at
// "/fuzz": two locations of two explore sections each.
namespace FuzzSupport
{
inline const MemoryFiles& savedGameFiles()
{
    static const MemoryFiles files = {
        {"game_config.xml", R"(<game_config><start_location src="a.loc"/></game_config>)"},
        {"a.loc", "<location><sections><explore name='side'/><explore name='close'/></sections></location>"},
        {"b.loc", "<location><sections><explore name='side'/><explore name='close'/></sections></location>"},
    };
    return files;
}

// The ether world's configurations for that game, mounted at
// "/scenes/ether_world": "a" is the hunt's symbol location (six symbols on
// two threads), "b" the drifting round's location (two of each kind).
inline const MemoryFiles& savedGameEtherFiles()
{
    static const MemoryFiles files = {
        {"config.xml",
         R"(<ether><symbol_locations><location name="/fuzz/a.loc" symbol_id_min="0" symbol_id_max="5")"
         R"( num_symbol_hide_slots="6"/></symbol_locations><symbols quantity="6" animation_full_cycle_time="10")"
         R"( num_visible="3" min_distance_from_each_other="0.1" min_reappear_time="1" active_time="2")"
         R"( max_deactivation_delay="1" active_animset="" start_center_progress="0.4" end_center_progress="0.6")"
         R"( active_progress="0.5" center_fade_min_alpha="0.3" found_fade_out_speed="1"/><path num_threads="2")"
         R"( min_alpha="0.25" strength_flash_speed="2" strength_fade_back_speed="1" strength_flash_addition="0.3"/>)"
         R"(<hurry interval="60" delay_after_active_symbol="5" script=""/><almost_solved symbols_threshold="1")"
         R"( delay="2" script=""/><on_finish script="" delay="1"/></ether>)"},
        {"config_hob.xml",
         R"(<ether_hob><hob_location name="/fuzz/b.loc"/><rails offscreen_length="60" start_scale="1.1")"
         R"( end_scale="0.8" fade_out_start="0.85"><left start_y="250" start_x="0" end_y="120" end_x="1000"/>)"
         R"(<right start_y="650" start_x="0" end_y="560" end_x="1000"/></rails><objects num_visible="3")"
         R"( min_visible_searchable="1" min_distance_from_each_other="0.2" min_reappear_time="1")"
         R"( new_object_delay_min="0.5" new_object_delay_max="1.5" min_z="-3" max_z="-2" far_scale_mul="0.7")"
         R"( speed_min="0.08" speed_max="0.12" final_speed_mul="2" speed_mul_speed="0.5")"
         R"( min_mouse_distance_for_slowdown="40" slowdown_mul="0.3" slowdown_mul_speed="2"><searchable quantity="2"/>)"
         R"(<garbage quantity="2"/></objects><hint extra_time="0.5"><zone bottom="576" right="768" top="192")"
         R"( left="256"/></hint></ether_hob>)"},
    };
    return files;
}

// The journal's four maps for that game, mounted at "/maps": each has the
// locations "lab" and "hall", the goals "goal_a" and "goal_b" and the story
// note "note".
inline const MemoryFiles& savedGameMapFiles()
{
    static constexpr std::string_view map =
        R"(<map><background src="map.png"/><mask src="mask.png"/><locations>)"
        R"(<location name="lab" tip="t" x="1" y="2"/><location name="hall" tip="t" x="3" y="4"/></locations>)"
        R"(<markers><marker name="goal_a" tip="t" location="lab" x="1" y="1" type="goal"/>)"
        R"(<marker name="goal_b" tip="t" location="hall" x="2" y="2" type="goal"/>)"
        R"(<marker name="note" tip="t" location="hall" x="3" y="3" type="story"/></markers></map>)";
    static const MemoryFiles files = {
        {"01_present_days.xml", map},
        {"02_city_lab.xml", map},
        {"03_grand_hotel.xml", map},
        {"04_brackenmoore_tower.xml", map},
    };
    return files;
}
}
