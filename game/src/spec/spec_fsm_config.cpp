#include "spec/spec_fsm_config.h"

#include "logger/logger.h"
#include "physfs_ext/resource_path.h"
#include "tinyxml_ext/tinyxml_ext.h"

#include <cstdio>

namespace
{
using TiXmlExt::readAttr;

void readMouseReactiveColor(const TiXmlElement& element, const char* name, std::uint32_t& color)
{
    const char* text = TiXmlExt::attributeText(&element, name);
    if (!text)
        return;
    unsigned value = 0;
    if (std::sscanf(text, "%8X", &value) != 1)
    {
        ORB_LOG_ERROR("Bad lexical cast '%s' -> '%s'", text, "color");
        return;
    }
    color = value;
}
}

void SpecFsmConfig::setGameSpecificDefaults()
{
    static_cast<SpecFsmConfigValues&>(*this) = SpecFsmConfigValues{};
}

bool SpecFsmConfig::loadGameSpecific(const TiXmlElement& config)
{
    const TiXmlElement* reactives = config.FirstChildElement("mouse_reactives");
    if (!reactives)
        return true;
    MouseReactives& settings = mouseReactives_;
    if (const TiXmlElement* font = reactives->FirstChildElement("font"))
    {
        if (const char* source = TiXmlExt::attributeText(font, "src"))
            settings.font = makeAbsoluteResourcePath(source, std::string("/") + fileName);
        settings.border = readAttr<bool>(font, "border", settings.border);
        readMouseReactiveColor(*font, "color", settings.color);
        readMouseReactiveColor(*font, "border_color", settings.borderColor);
    }
    if (const TiXmlElement* showTime = reactives->FirstChildElement("show_time"))
        settings.showTime = readAttr<float>(showTime, "sec", settings.showTime);
    if (const TiXmlElement* displace = reactives->FirstChildElement("mouse_displace"))
        settings.mouseDisplace = {readAttr<float>(displace, "x", settings.mouseDisplace.x),
                                  readAttr<float>(displace, "y", settings.mouseDisplace.y)};
    return true;
}
