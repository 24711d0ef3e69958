-- Back in the attic.
setGlobalVar("safe_seen", 1)
