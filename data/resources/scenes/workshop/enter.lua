-- Entering the workshop's main view, also back from the desk.
global.workshop_visits = (global.workshop_visits or 0) + 1
