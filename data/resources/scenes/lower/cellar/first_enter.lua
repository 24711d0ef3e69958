-- The first time in the cellar: one more place of the house seen.
global.places_seen = (global.places_seen or 0) + 1
