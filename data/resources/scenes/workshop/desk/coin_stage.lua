-- The coin's stage begins: the cloth still lying on it now covers a target.
if isInState("workshop.desk.cloth", "lying") then
    gotoState("workshop.desk.cloth", "covering")
end
