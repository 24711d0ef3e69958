/*
 * Reads the puzzle's XML into lists of contacts, wires and hints, plus the textures and mask
 * shared by the wires. The constructor starts the load and resourceChangedImpl does the reading,
 * contacts first, because wires and hints are then checked against them by id. It appends to the
 * lists, so they must be empty when it starts; clearImpl empties them and puts the other fields
 * back to their defaults. Required elements and attributes go through the checked readers, which
 * throw when one is missing, while optional ones are looked up first and keep a default.
 */
#include "game/src/spec/minigames/14_turning_on_velto_coil/gamecore/gamecore_pz14_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <algorithm>
#include <functional>

namespace Gamecore::Puzzles::TurningOnVeltoCoil
{
namespace
{
void forEachChild(const TiXmlElement* list, const char* name, const std::function<void(const TiXmlElement&)>& read)
{
    // A missing optional list arrives as null and counts as empty, so callers can hand over the
    // result of FirstChildElement unchecked.
    if (!list)
        return;
    // Children come in file order, which fixes their indices; for contacts it also decides which
    // one is the source.
    for (const TiXmlElement* child = list->FirstChildElement(name); child; child = child->NextSiblingElement(name))
        read(*child);
}

std::string readPath(const TiXmlElement& element, const char* attribute, const std::string& path)
{
    // Resolved against the settings file: g.png named in
    // /minigames/pz14_turning_on_velto_coil/config.xml becomes
    // /minigames/pz14_turning_on_velto_coil/g.png.
    return makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(&element, attribute), path);
}

Vector2 readVector2(const TiXmlElement& element)
{
    const float x = TiXmlExt::readFloatChecked(element, "x");
    const float y = TiXmlExt::readFloatChecked(element, "y");
    return Vector2(x, y);
}

Vector2 readOptionalPivot(const TiXmlElement& owner)
{
    const TiXmlElement* pivot = owner.FirstChildElement("pivot");
    return pivot ? readVector2(*pivot) : Vector2(0.0f, 0.0f);
}

Vector3 readPosition(const TiXmlElement& owner, const char* name)
{
    return TiXmlExt::readPositionChecked(&TiXmlExt::getFirstChildChecked(owner, name));
}

Config::ContactDesc readContact(const TiXmlElement& element, const std::string& path)
{
    Config::ContactDesc contact;
    contact.id = TiXmlExt::readAttrChecked<unsigned int>(element, "id");
    // Without this element the contact keeps the default true: it takes plugs and need not carry
    // power for the puzzle to be solved.
    if (const TiXmlElement* canConnect = element.FirstChildElement("can_connect"))
        contact.canConnect = TiXmlExt::readAttrChecked<bool>(canConnect, "value");
    if (const TiXmlElement* texture = element.FirstChildElement("texture"))
        contact.texture = readPath(*texture, "src", path);
    if (const TiXmlElement* mask = element.FirstChildElement("mask"))
    {
        // Once a mask is given, its source, size and offset are all required.
        contact.mask = readPath(*mask, "src", path);
        contact.maskHeight = TiXmlExt::readFloatChecked(mask, "height");
        contact.maskWidth = TiXmlExt::readFloatChecked(mask, "width");
        contact.maskY = TiXmlExt::readFloatChecked(mask, "y");
        contact.maskX = TiXmlExt::readFloatChecked(mask, "x");
    }
    else
    {
        // The struct starts with a size of 0 by 0, so a contact without a mask gets 1 by 1 here;
        // its offset stays 0, 0.
        contact.maskWidth = 1.0f;
        contact.maskHeight = 1.0f;
    }
    contact.pivot = readOptionalPivot(element);
    contact.position = readPosition(element, "position");
    forEachChild(element.FirstChildElement("lights"), "light", [&](const TiXmlElement& light) {
        const Vector2 pivot = readOptionalPivot(light);
        contact.lights.push_back({readPosition(light, "position"), pivot});
    });
    // Links are kept as written, unchecked, because a link may name a contact further down the
    // file that has not been read yet. An id that matches nothing is passed over when power
    // spreads.
    forEachChild(element.FirstChildElement("connections"), "connection", [&](const TiXmlElement& link) {
        contact.links.push_back(TiXmlExt::readAttrChecked<unsigned int>(link, "id"));
    });
    return contact;
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

std::optional<std::size_t> Config::findContactIndex(std::uint32_t id) const
{
    // Searches from the front, so a repeated id finds its first holder. With ids 5, 0, 7 the id 7
    // gives index 2.
    const auto found =
        std::find_if(contacts_.begin(), contacts_.end(), [id](const ContactDesc& contact) { return contact.id == id; });
    if (found == contacts_.end())
        return std::nullopt;
    return std::size_t(found - contacts_.begin());
}

std::optional<std::uint32_t> Config::knownContact(std::uint32_t id, const char* what) const
{
    // Gives back the id, not the index found, since wires and hints name contacts by id.
    if (findContactIndex(id))
        return id;
    ORB_LOG_ERROR("%s names contact %u, which is not there: left out", what, id);
    return std::nullopt;
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& path)
{
    const TiXmlElement& contacts = TiXmlExt::getFirstChildChecked(root, "contacts");
    // Must come before the wires and hints: knownContact searches the list filled here.
    forEachChild(&contacts, "contact",
                 [&](const TiXmlElement& element) { contacts_.push_back(readContact(element, path)); });
    greenTexture_ = readPath(contacts, "green_texture", path);
    redTexture_ = readPath(contacts, "red_texture", path);

    const TiXmlElement& wires = TiXmlExt::getFirstChildChecked(root, "wires");
    forEachChild(&wires, "wire", [&](const TiXmlElement& element) {
        WireDesc wire;
        wire.startCleatPosition = readPosition(element, "start_cleat_position");
        wire.startCleatPivot = readVector2(TiXmlExt::getFirstChildChecked(element, "start_cleat_pivot"));
        wire.endCleatPosition = readPosition(element, "end_cleat_position");
        wire.endCleatPivot = readVector2(TiXmlExt::getFirstChildChecked(element, "end_cleat_pivot"));
        // An unknown parent leaves the wire in the list without one, so later wires keep their
        // indices. A missing parent_contact element throws instead.
        wire.parentContact = knownContact(
            TiXmlExt::readAttrChecked<unsigned int>(TiXmlExt::getFirstChildChecked(element, "parent_contact"), "id"),
            "a wire's parent contact");
        if (const TiXmlElement* skip = element.FirstChildElement("skip_connection"))
            wire.skipContact =
                knownContact(TiXmlExt::readAttrChecked<unsigned int>(skip, "id"), "a wire's skip contact");
        wires_.push_back(wire);
    });

    forEachChild(&TiXmlExt::getFirstChildChecked(root, "hints"), "contact", [&](const TiXmlElement& element) {
        HintDesc hint{TiXmlExt::readAttrChecked<unsigned int>(element, "id"),
                      TiXmlExt::readAttrChecked<unsigned int>(element, "connected_to")};
        // A hint needs both ends and is dropped whole otherwise. The second end is not looked up
        // when the first is unknown, so such a hint logs one error.
        if (knownContact(hint.contact, "a hint") && knownContact(hint.connectedTo, "a hint"))
            hints_.push_back(hint);
    });

    // The start cleat's picture is optional, unlike the other textures of the wires.
    if (TiXmlExt::attributeText(&wires, "start_cleat_texture"))
        startCleatTexture_ = readPath(wires, "start_cleat_texture", path);
    endCleatTexture_ = readPath(wires, "end_cleat_texture", path);
    wireTexture_ = readPath(wires, "wire_texture", path);
    maskTexture_ = readPath(wires, "mask_texture", path);
    maskHeight_ = TiXmlExt::readFloatChecked(wires, "mask_height");
    maskWidth_ = TiXmlExt::readFloatChecked(wires, "mask_width");
    maskY_ = TiXmlExt::readFloatChecked(wires, "mask_y");
    maskX_ = TiXmlExt::readFloatChecked(wires, "mask_x");
}

void Config::clearImpl()
{
    contacts_.clear();
    wires_.clear();
    hints_.clear();
    greenTexture_.clear();
    redTexture_.clear();
    startCleatTexture_.reset();
    endCleatTexture_.clear();
    wireTexture_.clear();
    maskTexture_.clear();
    // The same 1 by 1 mask at 0, 0 that the fields are declared with.
    maskWidth_ = 1.0f;
    maskHeight_ = 1.0f;
    maskX_ = 0.0f;
    maskY_ = 0.0f;
}
}
