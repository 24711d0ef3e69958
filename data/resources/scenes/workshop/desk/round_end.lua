-- The end of the desk's round: Velto kept the first lens shard among his
-- tools.
addInventoryItem("lens_shard")
