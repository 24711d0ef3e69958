-- Leaving the drift, for the workshop or the hall: the colours come back
-- until the hall grays them again.
enableGrayVisualEffect(false)
