/*
 * Builds the text of a configuration file for tests out of separately replaceable XML fragments.
 * The struct starts out with a full set of elements; a test overwrites the members it is about and
 * then calls text(), which joins them under one root element. The free functions format single
 * line elements and their container, for tests that place their own target lines. Storing the
 * result under configPath is left to the caller.
 */
#pragma once

#include <string>

namespace DrawingCompletionTest
{
constexpr float pi = 3.1415927f;
constexpr float halfPi = 1.5707964f;

inline const std::string configPath = "/minigames/pz13_drawing_completion/config.xml";

// A configuration file of the drawing completion, element by element; a test
// changes or empties the elements it is about.
struct ConfigText
{
    std::string common = "<scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
                         "<skip allow_after_seconds='5'/><after_solved_idle_time value='0.5'/>"
                         "<extra_resource_dependencies/>";
    // The base knee at (100, 500), the ruler knee at (300, 400).
    std::string panelBoard = "<panel_board>"
                             "<base_knee><texture src='pics/base'/><pivot x='5' y='6'/>"
                             "<position x='100' y='500' z='3'/></base_knee>"
                             "<center_knee><texture src='/shared/center'/><pivot x='5' y='5'/>"
                             "<position x='0' y='0' z='3'/></center_knee>"
                             "<ruler_knee><texture src='pics/knee'/><pivot x='5' y='5'/>"
                             "<position x='300' y='400' z='4'/></ruler_knee>"
                             "<base_connection><texture src='pics/bar'/><pivot x='0' y='2'/>"
                             "<position x='0' y='0' z='2'/></base_connection>"
                             "<ruler_connection><texture src='pics/bar'/><pivot x='200' y='2'/>"
                             "<position x='0' y='0' z='2'/></ruler_connection>"
                             "<ruler><texture src='pics/ruler'/><pivot x='0' y='0'/>"
                             "<position x='0' y='0' z='1'/></ruler>"
                             "</panel_board>";
    // One line to the right, one towards negative y and one towards negative x, each 100 long.
    std::string lines = "<lines z='0.5'>"
                        "<line><start x='10' y='20'/><end x='110' y='20'/></line>"
                        "<line><start x='0' y='0'/><end x='0' y='-100'/></line>"
                        "<line><start x='0' y='0'/><end x='-100' y='0'/></line>"
                        "</lines>";
    std::string distance = "<distance max='200'/>";
    std::string pointSafeRadius = "<point_safe_radius value='12'/>";
    std::string drawingDistance = "<drawing_distance min='20' max='300'/>";
    std::string ruler = "<ruler limit_y='700' pencil_distance_min='-5' pencil_distance_max='50' line_distance='3'/>";

    std::string text() const
    {
        // The pieces are joined unchecked, so an emptied member simply leaves its element out of
        // the file.
        return "<config>" + common + panelBoard + lines + distance + pointSafeRadius + drawingDistance + ruler +
               "</config>";
    }
};

// A line element from (x1, y1) to (x2, y2).
inline std::string line(float x1, float y1, float x2, float y2)
{
    // std::to_string writes six decimals, so 150.0f becomes 150.000000 and finer digits are lost
    // on the way through the file.
    return "<line><start x='" + std::to_string(x1) + "' y='" + std::to_string(y1) + "'/><end x='" + std::to_string(x2) +
           "' y='" + std::to_string(y2) + "'/></line>";
}

// The children are inserted as they are: several results of line() may be joined first, and an
// empty string gives a container without lines.
inline std::string lines(const std::string& children, const std::string& z = "0.5")
{
    return "<lines z='" + z + "'>" + children + "</lines>";
}
}
