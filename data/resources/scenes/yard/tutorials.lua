-- The yard's tutorial steps that follow one another.

function showGateStep()
    showObjectTutorial("yard.yard.gate", 780, 430, "tutorial/gate")
end
