#pragma once

// The journal's modes, numbered alike by its states, its screens and the saved journal.
enum JournalModeType : int
{
    JMT_Map = 0,
    JMT_Goals = 1,
    JMT_Story = 2,
};
