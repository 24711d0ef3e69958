/*
 * Holds the look settings of particles and moves them between the block and its layout element.
 * Loading checks the tile counts and reads both sources before it changes any setting, while
 * saving writes the same children back. The names handed out are derived from the stored sources
 * on each call.
 */
#include "engine/common/particles_layout/block_constructor_generic.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/vector3.h"
#include "engine/common/particles_layout/path_without_extension.h"
#include "engine/common/particles_layout/wide_text.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace
{
// A count of 0 would divide by zero when a particle's cell is drawn.
unsigned readTileCount(const TiXmlElement* sliceTex, const char* name)
{
    const unsigned count = TiXmlExt::readAttrChecked<unsigned int>(sliceTex, name);
    if (count == 0 || count > BlockConstructorGeneric::kMaxTiles)
    {
        ORB_LOG_ERROR("%s: tile count \"%s\" is %u, not 1 to %u", TiXmlExt::getElementPath(sliceTex).c_str(), name,
                      count, BlockConstructorGeneric::kMaxTiles);
        // Out of range is reported with the same exception type as a bad attribute, so callers of
        // load need no separate case: 0 and 256 throw, 1 and 255 pass.
        throw TiXmlExt::AttributeException(sliceTex->ValueStr(), name);
    }
    return count;
}

std::wstring readSource(const TiXmlElement& element, const char* childName)
{
    const TiXmlElement* child = TiXmlExt::getFirstChildChecked(&element, childName);
    return widenBytes(TiXmlExt::readAttrChecked<std::string>(child, "src"));
}
}

BlockConstructorGeneric::BlockConstructorGeneric() : BlockConstructor(kTypeName)
{
    // The order of these calls gives the inputs their indices and must match InputIndex. Each
    // input takes a single connection.
    addTypedInput<Vector3>(L"position", false);
    addTypedInput<Vector3>(L"size", false);
    addTypedInput<Vector3>(L"rgb", false);
    addTypedInput<float>(L"alpha", false);
    addTypedInput<float>(L"rotation", false);
}

void BlockConstructorGeneric::save(TiXmlElement& element) const
{
    BlockConstructor::save(element);
    TiXmlElement* sliceTex = TiXmlExt::addChildElement(&element, "slice_tex");
    sliceTex->SetAttribute("x", static_cast<int>(tileColumns_));
    sliceTex->SetAttribute("y", static_cast<int>(tileRows_));
    TiXmlExt::addChildElement(&element, "texture")->SetAttribute("src", narrowToLowBytes(textureSource_).c_str());
    TiXmlExt::addChildElement(&element, "material")->SetAttribute("src", narrowToLowBytes(materialSource_).c_str());
}

void BlockConstructorGeneric::load(const TiXmlElement& element)
{
    BlockConstructor::load(element);
    const TiXmlElement* sliceTex = TiXmlExt::getFirstChildChecked(&element, "slice_tex");
    // Everything that can throw is read into locals first, so a missing "material" leaves the old
    // grid and sources in place. The position is already replaced by then, since the base loads it
    // first.
    const unsigned columns = readTileCount(sliceTex, "x");
    const unsigned rows = readTileCount(sliceTex, "y");
    std::wstring texture = readSource(element, "texture");
    std::wstring material = readSource(element, "material");

    tileColumns_ = columns;
    tileRows_ = rows;
    textureSource_ = std::move(texture);
    materialSource_ = std::move(material);
}

void BlockConstructorGeneric::exportTo(ParticlesLayoutExporter&) {}

std::string BlockConstructorGeneric::textureName() const
{
    // A source "fx/smoke.tga" gives "fx/smoke"; the stored source keeps its extension for save.
    return pathWithoutExtension(narrowToLowBytes(textureSource_));
}

std::string BlockConstructorGeneric::materialName() const
{
    return pathWithoutExtension(narrowToLowBytes(materialSource_));
}
