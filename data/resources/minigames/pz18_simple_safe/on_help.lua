-- The player asked for help with the safe.
incrementGlobal("safe_help_asked")
