-- The safe is opened up: count the visits.
incrementGlobal("safe_visits")
