-- Put in front of every script: small helpers shared by all of them.
-- Only definitions here, so that every run can afford it.

-- Whether a text is unset or empty.
function isEmpty(text)
    return text == nil or text == ""
end

-- A game variable read as a number, 0 while it is unset.
function getGlobalNumber(name)
    return tonumber(getGlobalVar(name)) or 0
end

-- Adds one to a game variable and returns the new count.
function incrementGlobal(name)
    local count = getGlobalNumber(name) + 1
    setGlobalVar(name, count)
    return count
end

-- Sends an object to a state unless it is there already.
function gotoStateOnce(this, state)
    if not isInState(this, state) then
        gotoState(this, state)
    end
end

-- Starts an object's timer unless one of that name runs already.
function startTimerOnce(this, name, seconds)
    if not hasTimer(this, name) then
        startTimer(this, name, seconds)
    end
end
