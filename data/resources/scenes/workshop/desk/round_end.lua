-- The end of the desk's round: Velto kept the first lens shard among his
-- tools, and nothing more waits at the desk.
addInventoryItem("lens_shard")
gotoState("workshop.workshop.to_desk", "visible")
