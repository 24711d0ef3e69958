-- The nest is cleared: the lamp over it on the laboratory's wall lights up,
-- and the nest counts for the journal's goal of the laboratory's desk.
include("/scenes/13_main_room_3/devices")

gotoStateOnce("13_main_room_3.main_room.nest_lamp", "lit")
labDeviceSolved("pigeons_nest")
