/*
 * Turns the cursor XML into CursorDesc values. Both read and parse give visit a visitor that
 * appends one finished record per cursor element. The visit that takes no text loads the file and
 * hands its contents to the other one, which parses them and walks the elements. XML reader
 * exceptions stop at that walk, so the caller gets a shorter list instead of an exception.
 */
#include "game/src/fsm/cursor_file.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace FsmStates
{
namespace
{
using TiXmlExt::readAttr;
using TiXmlExt::readAttrChecked;

// The attribute has to be present, so readCursor tests the optional ones before it calls this.
std::string pathAttribute(const TiXmlElement& element, const char* name, const std::string& filePath)
{
    return makeAbsoluteResourcePath(readAttrChecked<std::string>(&element, name).c_str(), filePath);
}

CursorDesc readCursor(const TiXmlElement& element, const std::string& filePath)
{
    CursorDesc cursor;
    cursor.id = CrcString(readAttrChecked<std::string>(&element, "id"));
    cursor.src = pathAttribute(element, "src", filePath);
    if (TiXmlExt::attributeText(&element, "src_pressed"))
        cursor.srcPressed = pathAttribute(element, "src_pressed", filePath);
    cursor.hotspot =
        Vector2(readAttrChecked<float>(&element, "hotspot_x"), readAttrChecked<float>(&element, "hotspot_y"));
    // Half a pair is ignored without an error: hotspot_pressed_x alone leaves hotspotPressed
    // empty.
    if (TiXmlExt::attributeText(&element, "hotspot_pressed_x") &&
        TiXmlExt::attributeText(&element, "hotspot_pressed_y"))
        cursor.hotspotPressed = Vector2(readAttrChecked<float>(&element, "hotspot_pressed_x"),
                                        readAttrChecked<float>(&element, "hotspot_pressed_y"));
    if (TiXmlExt::attributeText(&element, "picked_item_effect"))
        cursor.pickedItemEffect = pathAttribute(element, "picked_item_effect", filePath);
    for (const TiXmlElement* particles = element.FirstChildElement("particles"); particles;
         particles = particles->NextSiblingElement("particles"))
        cursor.particles.push_back(pathAttribute(*particles, "src", filePath));
    return cursor;
}
}

std::vector<CursorDesc> CursorFile::read(const std::string& owner)
{
    std::vector<CursorDesc> cursors;
    // The record is appended after readCursor has returned, so a cursor that throws midway adds
    // nothing. If the third of five throws, the list holds two.
    visit(owner, [&](const TiXmlElement& cursor) { cursors.push_back(readCursor(cursor, path)); });
    return cursors;
}

std::vector<CursorDesc> CursorFile::parse(const std::string& owner, const std::string& filePath, std::string_view text)
{
    std::vector<CursorDesc> cursors;
    visit(owner, filePath, text, [&](const TiXmlElement& cursor) { cursors.push_back(readCursor(cursor, filePath)); });
    return cursors;
}

void CursorFile::visit(const std::string& owner, const CursorVisitor& visitor)
{
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(path);
    if (!text)
    {
        ORB_LOG_ERROR("%s::initCursor(): could not open file \"%s\"", owner.c_str(), path);
        return;
    }
    // The view borrows the buffer owned by text, which outlives this call. It is built from a C
    // string and so ends at the first null character.
    visit(owner, path, text.get(), visitor);
}

void CursorFile::visit(const std::string& owner, const std::string& filePath, std::string_view text,
                       const CursorVisitor& visitor)
{
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, text))
    {
        ORB_LOG_ERROR("%s::initCursor(): could not parse file \"%s\": %s", owner.c_str(), filePath.c_str(),
                      document.ErrorDesc());
        return;
    }
    // The try encloses the whole loop and not a single step, so one bad cursor also drops those
    // after it.
    try
    {
        const TiXmlElement* root = document.FirstChildElement("cursors");
        if (!root)
        {
            ORB_LOG_ERROR("%s: absent tag \"%s\"", filePath.c_str(), "cursors");
            throw TiXmlExt::ElementException(filePath, "cursors");
        }
        for (const TiXmlElement* cursor = root->FirstChildElement("cursor"); cursor;
             cursor = cursor->NextSiblingElement("cursor"))
            visitor(*cursor);
    }
    catch (const TiXmlExt::Exception& error)
    {
        // Logs the type of the exception, made readable, as the reason.
        ORB_LOG_ERROR("%s::initCursor(): could not parse file \"%s\": %s caught", owner.c_str(), filePath.c_str(),
                      boost::core::demangle(typeid(error).name()).c_str());
    }
}
}
