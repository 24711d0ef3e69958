-- The nest is cleared: the lamp over it on the laboratory's wall lights up.
gotoStateOnce("13_main_room_3.main_room.nest_lamp", "lit")
