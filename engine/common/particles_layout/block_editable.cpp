#include "engine/common/particles_layout/block_editable.h"

#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cmath>
#include <limits>

namespace
{
// Saved as whole editor units, truncated toward zero; values no int can hold
// are kept at the nearest end instead of overflowing.
int editorUnits(float coordinate)
{
    if (std::isnan(coordinate))
        return 0;
    if (coordinate >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (coordinate <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(coordinate);
}
}

void BlockEditable::save(TiXmlElement& element) const
{
    TiXmlElement* position = TiXmlExt::addChildElement(&element, "position");
    position->SetAttribute("x", editorUnits(posX()));
    position->SetAttribute("y", editorUnits(posY()));
}

void BlockEditable::load(const TiXmlElement& element)
{
    const TiXmlElement* position = TiXmlExt::getFirstChildChecked(&element, "position");
    const float x = TiXmlExt::readAttrChecked<float>(position, "x");
    const float y = TiXmlExt::readAttrChecked<float>(position, "y");
    setPosition(x, y);
}
