/*
 * Keeps the one options record of the process in a file-local pointer. initialize() must come
 * before instance() and shutdown(), and after a shutdown() a new record can be made.
 */
#include "engine/internals/logger/global_config.h"

#include <memory>

namespace
{
std::unique_ptr<GlobalConfig> globalConfig;
}

GlobalConfig::GlobalConfig(bool devMode, bool logsEnabled, bool pakMounted)
    : devMode_(devMode), logsEnabled_(logsEnabled), pakMounted_(pakMounted)
{
}

void GlobalConfig::initialize(bool devMode, bool logsEnabled, bool pakMounted)
{
    if (globalConfig)
        throw 0;
    // The constructor is private, so std::make_unique could not call it.
    globalConfig.reset(new GlobalConfig(devMode, logsEnabled, pakMounted));
}

GlobalConfig& GlobalConfig::instance()
{
    if (!globalConfig)
        throw 0;
    return *globalConfig;
}

void GlobalConfig::shutdown()
{
    if (!globalConfig)
        throw 0;
    globalConfig.reset();
}
