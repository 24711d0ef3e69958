#pragma once

namespace Gui
{
// Mouse events as the window reports them; 7 and 8 are routed but nothing produces them.
enum MouseEventType : int
{
    MET_LeftButtonDown = 0,
    MET_LeftButtonUp = 1,
    MET_RightButtonDown = 2,
    MET_RightButtonUp = 3,
    MET_MiddleButtonDown = 4,
    MET_MiddleButtonUp = 5,
    MET_MouseMove = 6,
    MET_MouseEvent7 = 7,
    MET_MouseEvent8 = 8,
    MET_MouseLeftWindow = 9,
    MET_PositionPoll = 10,
};

enum KeyEventType : int
{
    KET_KeyDown = 0,
    KET_KeyUp = 1,
    KET_Char = 2,
};

// What a widget reports through getWidgetType; other widgets report none.
enum WidgetType : int
{
    WT_Button = 0,
    WT_CheckBox = 1,
    WT_Slider = 2,
    WT_EditBox = 3,
};

// Events the manager's observers hear, named after the "common_events" attributes.
enum CommonEvent : int
{
    CE_Click = 0,
    CE_ChangeValue = 1,
    CE_MouseEnter = 2,
    CE_MouseLeave = 3,
};
}
