#pragma once

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

// A fault of the gear file: logged under the prefixes in force, then thrown
// for the common load to catch.
#define PZ11_REFUSE(...)                                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        ORB_LOG_ERROR(__VA_ARGS__);                                                                                    \
        throw TiXmlExt::Exception();                                                                                   \
    } while (0)
