/*
 * Stores a parameter block's caption as the "value" of a "name" child, narrowed to bytes on saving
 * and widened again on loading, after the base class has handled its own data.
 */
#include "engine/common/particles_layout/block_families.h"

#include "engine/common/particles_layout/wide_text.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

void BlockParameter::save(TiXmlElement& element) const
{
    BlockEditable::save(element);
    TiXmlExt::addChildElement(&element, "name")->SetAttribute("value", narrowToLowBytes(caption()).c_str());
}

void BlockParameter::load(const TiXmlElement& element)
{
    BlockEditable::load(element);
    const TiXmlElement* name = TiXmlExt::getFirstChildChecked(&element, "name");
    setCaption(widenBytes(TiXmlExt::readAttrChecked<std::string>(name, "value")));
}
