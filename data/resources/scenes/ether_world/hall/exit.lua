-- Leaving the hall: the colours come back; the drift grays them again on
-- its own entry, so only the workshop shows them.
enableGrayVisualEffect(false)
