#include "game/src/helpers/particle_set.h"

#include "engine/internals/logger/global_config.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

// A particle set read from any document: its first <particle_set>, or the
// root element when there is none.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool logging = [] {
        GlobalConfig::initialize(false, false);
        return true;
    }();
    (void)logging;

    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    const TiXmlElement* element = document.FirstChildElement("particle_set");
    if (!element)
        element = document.RootElement();
    if (element)
        ParticleSet set(*element, "/particles/fuzz/input.pset");
    return 0;
}
