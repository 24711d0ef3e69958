#pragma once

#include "game/src/gamecore/tests/minigame_fixture.h"

#include <string>
#include <vector>

// Gear files for the tests: pegs, gears and a solution written out in full.
namespace GearTexts
{
struct Peg
{
    float x;
    float y;
};

// A gear with four teeth: cog 0 on the rim to the right, its gap a quarter
// tooth behind it; the rest follow in steps of a quarter turn.
inline std::string gear(unsigned id, const std::string& type, float attach, float collision,
                        const std::string& extra = "", unsigned frames = 12, const std::string& cogs = "")
{
    const float r = attach * 0.5f;
    const std::string described = cogs.empty()
                                      ? "<cogs quantity='4' center_x='0' center_y='0'><cog id='0' x='" +
                                            std::to_string(r) + "' y='0' x_sp='" + std::to_string(r * 0.7071f) +
                                            "' y_sp='" + std::to_string(r * 0.7071f) + "'/></cogs>"
                                      : cogs;
    return "<gear id='" + std::to_string(id) + "' diam_att='" + std::to_string(attach) + "' diam_col='" +
           std::to_string(collision) + "' num_anim_frames='" + std::to_string(frames) + "' type='" + type + "'" +
           extra + ">" + described + "</gear>";
}

// Pegs seen at their collision positions moved by shift.
inline std::string pegs(const std::vector<Peg>& list, float diameter = 4.0f, Peg shift = {1000, 2000})
{
    std::string text =
        "<pegs diameter='" + std::to_string(diameter) + "' quantity='" + std::to_string(list.size()) + "'>";
    for (std::size_t k = 0; k < list.size(); ++k)
        text += "<peg id='" + std::to_string(k) + "' x='" + std::to_string(list[k].x + shift.x) + "' y='" +
                std::to_string(list[k].y + shift.y) + "' x2d='" + std::to_string(list[k].x) + "' y2d='" +
                std::to_string(list[k].y) + "'/>";
    return text + "</pegs>";
}

// The begin gear stands at begin, the end gear at end; visual positions are
// the collision ones moved by shift. The common elements can be replaced.
inline std::string config(const std::string& pegList, const std::vector<std::string>& gearList,
                          const std::string& solution = "", Peg end = {400, 0}, float threshold = 1.0f,
                          const std::string& sounds = "", Peg begin = {0, 0}, Peg shift = {1000, 2000},
                          const std::string& common = GamecoreTest::commonConfigElements(),
                          const std::string& soundNames = "<pick src='pick'/><put src='put'/>"
                                                          "<blocked src='blocked'/><win src='win'/>")
{
    const auto number = [](float value) { return std::to_string(value); };
    std::string text =
        "<config>" + common + "<sounds><gears exit_fade_time='0.5'>" + sounds + "</gears>" + soundNames +
        "</sounds><reactives><free_gear_blocked string_id='game/gears/blocked'/></reactives>" + pegList +
        "<gears quantity='" + std::to_string(gearList.size()) + "' attach_threshold='" + std::to_string(threshold) +
        "' rotation_speed='90' taken_z_offset='-10' left_z='5' z_step='-1' begin_y='" + number(begin.y + shift.y) +
        "' begin_x='" + number(begin.x + shift.x) + "' begin_y2d='" + number(begin.y) + "' begin_x2d='" +
        number(begin.x) + "' end_y='" + number(end.y + shift.y) + "' end_x='" + number(end.x + shift.x) +
        "' end_y2d='" + number(end.y) + "' end_x2d='" + number(end.x) + "'>";
    for (const std::string& g : gearList)
        text += g;
    return text + "</gears><solution>" + solution + "</solution></config>";
}

inline std::string solutionPair(unsigned gearId, unsigned peg)
{
    return "<gear id='" + std::to_string(gearId) + "' pos='" + std::to_string(peg) + "'/>";
}
}
