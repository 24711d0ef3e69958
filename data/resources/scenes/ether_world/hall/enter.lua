-- The ether is gray, also when the player comes back from the drift.
enableGrayVisualEffect(true)
