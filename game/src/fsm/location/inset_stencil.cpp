/*
 * Reads the mask of an inset from its layout XML: load brings the file into memory and hands the
 * bytes to parse, which demands a gui root and an inset_stencil child with src, width and height.
 * A failed read, a malformed document or a lacking attribute ends as nullopt, so a caller gets a
 * complete mask or none.
 */
#include "game/src/fsm/location/inset_stencil.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <cstdint>
#include <memory>

namespace FsmStates::LocationStates
{
std::optional<InsetStencil> InsetStencil::load(const std::string& path)
{
    std::size_t size = 0;
    const std::unique_ptr<std::uint8_t[]> data = PhysFsExt::bufferFromFile(path.c_str(), size);
    if (!data)
    {
        ORB_LOG_ERROR("InsetStencil: could not open file \"%s\"", path.c_str());
        return std::nullopt;
    }
    // The view borrows the buffer, which lives until parse has returned. The size goes along
    // because the bytes need not end in a zero.
    return parse(std::string_view(reinterpret_cast<const char*>(data.get()), size), path);
}

std::optional<InsetStencil> InsetStencil::parse(std::string_view text, const std::string& path)
{
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, text))
    {
        ORB_LOG_ERROR("InsetStencil: could not parse file \"%s\": %s", path.c_str(), document.ErrorDesc());
        return std::nullopt;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root || root->ValueStr() != "gui")
    {
        ORB_LOG_ERROR("InsetStencil: file \"%s\" has no root <gui>", path.c_str());
        return std::nullopt;
    }
    try
    {
        const TiXmlElement* stencil = TiXmlExt::getFirstChildChecked(root, "inset_stencil");
        InsetStencil read;
        // Here path is the base that src is resolved against, not just a name for the log.
        read.texturePath = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(stencil, "src"), path);
        read.width = TiXmlExt::readAttrChecked<unsigned>(stencil, "width");
        read.height = TiXmlExt::readAttrChecked<unsigned>(stencil, "height");
        return read;
    }
    catch (const TiXmlExt::Exception&)
    {
        // The reader logged the cause.
        return std::nullopt;
    }
}
}
