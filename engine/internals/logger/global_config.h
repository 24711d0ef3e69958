#pragma once

// Start-up options, set once from the command line before anything logs.
class GlobalConfig
{
public:
    bool devMode_ = false;
    bool logsEnabled_ = false;
    bool pakMounted_ = false;

    // Throws the int 0 when the record already exists.
    static void initialize(bool devMode, bool logsEnabled, bool pakMounted = false);
    // Throws the int 0 when the record does not exist.
    static GlobalConfig& instance();
    // Throws the int 0 when the record does not exist.
    static void shutdown();

private:
    GlobalConfig(bool devMode, bool logsEnabled, bool pakMounted);
};
