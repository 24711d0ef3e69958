-- Leaving the well: once the hook is up, nothing down there waits for the
-- player and hints look elsewhere.
if isInState("yard.well.hook", "picked") then
    gotoState("yard.yard.to_well", "visible")
end
