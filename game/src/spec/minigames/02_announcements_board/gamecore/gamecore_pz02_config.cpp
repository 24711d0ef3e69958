/*
 * Turns the board's XML into lists of papers and magnets and answers questions about them by
 * index. The constructor starts the load, resourceChangedImpl reads the elements into the lists,
 * and clearImpl puts back empty lists and default settings. A required element or attribute that
 * is missing throws out of the reading, so the elements after it are not read. The getters share
 * three checked lookups that return null for a bad index, which each getter turns into an empty
 * value. Units differ: the threshold is converted from degrees to radians, paper angles are stored
 * as written, and a magnet's angle stays in degrees.
 */
#include "game/src/spec/minigames/02_announcements_board/gamecore/gamecore_pz02_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <functional>

namespace Gamecore::Puzzles::AnnouncementsBoard
{
namespace
{
constexpr float degreesToRadians = 0.017453292f;

// The first child of that name and every later sibling of the same name;
// a list without one counts as a missing element.
void forEachChild(const TiXmlElement& list, const char* name, const std::function<void(const TiXmlElement&)>& read)
{
    // Siblings of other names are skipped, and file order is kept, which gives papers, thumbtacks
    // and magnets their indices. The checked lookup throws when there is no such child, so an
    // empty list fails the load.
    for (const TiXmlElement* child = TiXmlExt::getFirstChildChecked(&list, name); child;
         child = child->NextSiblingElement(name))
        read(*child);
}

Vector2 readVector2(const TiXmlElement& element)
{
    // Separate statements fix the order, so when both attributes are missing it is x that is
    // reported.
    const float x = TiXmlExt::readFloatChecked(&element, "x");
    const float y = TiXmlExt::readFloatChecked(&element, "y");
    return Vector2(x, y);
}

std::string readTexture(const TiXmlElement& owner, const std::string& path)
{
    const TiXmlElement& texture = TiXmlExt::getFirstChildChecked(owner, "texture");
    // A relative src is resolved against the configuration's own folder: "p.png" in
    // "/minigames/pz02_announcements_board/config.xml" becomes
    // "/minigames/pz02_announcements_board/p.png".
    return makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(&texture, "src"), path);
}

Vector3 readPosition(const TiXmlElement& owner, const char* name)
{
    return TiXmlExt::readPositionChecked(&TiXmlExt::getFirstChildChecked(owner, name));
}

Vector2 readPivot(const TiXmlElement& owner)
{
    return readVector2(TiXmlExt::getFirstChildChecked(owner, "pivot"));
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    // Loading waits for the constructor body because the lists exist by then and virtual calls
    // reach this class's overrides, which they would not do from the base constructor.
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& path)
{
    const TiXmlElement& hint = TiXmlExt::getFirstChildChecked(root, "magnet_hint");
    magnetHintFont_ = TiXmlExt::attributeTextChecked(&hint, "font");
    // The hint writes its place as posX, posY and posZ on the element itself, so readPosition,
    // which looks for a child element, does not fit here.
    magnetHintPosition_ = Vector3(TiXmlExt::readFloatChecked(&hint, "posX"), TiXmlExt::readFloatChecked(&hint, "posY"),
                                  TiXmlExt::readFloatChecked(&hint, "posZ"));
    // The file gives degrees while the model compares radians: 20 becomes 20 * 0.017453292 =
    // 0.34906584.
    angleThreshold_ = TiXmlExt::readFloatChecked(&TiXmlExt::getFirstChildChecked(root, "angle_threshold"), "degrees") *
                      degreesToRadians;

    // Papers are appended, so the list has to be empty before a load or the old papers would keep
    // the first indices.
    forEachChild(TiXmlExt::getFirstChildChecked(root, "papers"), "paper", [&](const TiXmlElement& element) {
        PaperDesc paper;
        paper.isStatic = TiXmlExt::readAttr<bool>(&element, "static_pos", false);
        paper.texture = readTexture(element, path);
        paper.position = readPosition(element, "position");
        paper.pivot = readPivot(element);
        // Taken without conversion, unlike the threshold: the file writes paper angles in radians,
        // since the model compares this value with its own angle directly.
        paper.finalAngle = TiXmlExt::readFloatChecked(&TiXmlExt::getFirstChildChecked(element, "final_angle"), "value");
        // The element may be absent, which leaves the optional empty and lets the model's reset
        // choose 0; once present, it must carry a value. is_fixed below works alike, with loose as
        // the model's choice.
        if (const TiXmlElement* start = element.FirstChildElement("start_angle"))
            paper.startAngle = TiXmlExt::readFloatChecked(start, "value");
        if (const TiXmlElement* fixed = element.FirstChildElement("is_fixed"))
            paper.fixedAtStart = TiXmlExt::readAttrChecked<bool>(fixed, "value");
        // Both the thumbtacks element and at least one thumbtack in it are required for each
        // paper.
        forEachChild(TiXmlExt::getFirstChildChecked(element, "thumbtacks"), "thumbtack", [&](const TiXmlElement& tack) {
            // The braces fill ThumbtackDesc in the order its fields are declared, so reordering
            // the struct has to be matched here.
            paper.thumbtacks.push_back({readTexture(tack, path), readPosition(tack, "position"), readPivot(tack)});
        });
        // Added only once fully read, so an exception part way through never leaves a half-filled
        // paper in the list.
        papers_.push_back(std::move(paper));
    });

    forEachChild(TiXmlExt::getFirstChildChecked(root, "magnets"), "magnet", [&](const TiXmlElement& element) {
        MagnetDesc magnet;
        magnet.texture = readTexture(element, path);
        magnet.position = readPosition(element, "position");
        magnet.pivot = readPivot(element);
        // Its presence also tells the model's skip that this magnet ends up holding a paper;
        // without it the magnet goes back to its start and stays free.
        if (const TiXmlElement* final = element.FirstChildElement("final_position"))
            magnet.finalPosition = TiXmlExt::readPositionChecked(final);
        magnet.angleDegrees = TiXmlExt::readFloatChecked(&TiXmlExt::getFirstChildChecked(element, "angle"), "degrees");
        magnets_.push_back(std::move(magnet));
    });
}

void Config::clearImpl()
{
    papers_.clear();
    magnets_.clear();
    magnetHintFont_ = "/engine/fonts/system";
    magnetHintPosition_ = Vector3(100.0f, 100.0f, 5.0f);
    // In radians like the loaded value, equal to 45 degrees.
    angleThreshold_ = 0.7853982f;
}

const Config::PaperDesc* Config::paper(std::size_t paperIndex) const
{
    ORB_CHECK_AS(paperIndex < papers_.size(), "paperIndex < papers_.size()");
    return paperIndex < papers_.size() ? &papers_[paperIndex] : nullptr;
}

const Config::ThumbtackDesc* Config::thumbtack(std::size_t paperIndex, std::size_t thumbtackIndex) const
{
    // A bad paper index fails the check inside paper, and the thumbtack check is then not reached.
    const PaperDesc* owner = paper(paperIndex);
    if (!owner)
        return nullptr;
    // The text is not the condition's own wording, and a test looks for exactly this text in the
    // log.
    ORB_CHECK_AS(thumbtackIndex < owner->thumbtacks.size(), "thumbtackIndex < papers_[paperIndex].thumbtacks_.size()");
    return thumbtackIndex < owner->thumbtacks.size() ? &owner->thumbtacks[thumbtackIndex] : nullptr;
}

const Config::MagnetDesc* Config::magnet(std::size_t magnetIndex) const
{
    ORB_CHECK_AS(magnetIndex < magnets_.size(), "magnetIndex < magnets_.size()");
    return magnetIndex < magnets_.size() ? &magnets_[magnetIndex] : nullptr;
}

std::string Config::getPaperTexture(std::size_t i) const
{
    const PaperDesc* p = paper(i);
    return p ? p->texture : std::string();
}

Vector3 Config::getPaperPosition(std::size_t i) const
{
    const PaperDesc* p = paper(i);
    return p ? p->position : Vector3(0.0f, 0.0f, 0.0f);
}

Vector2 Config::getPaperPivot(std::size_t i) const
{
    const PaperDesc* p = paper(i);
    return p ? p->pivot : Vector2(0.0f, 0.0f);
}

bool Config::isStaticPosition(std::size_t i) const
{
    const PaperDesc* p = paper(i);
    return p && p->isStatic;
}

float Config::getPaperFinalAngle(std::size_t i) const
{
    const PaperDesc* p = paper(i);
    return p ? p->finalAngle : 0.0f;
}

std::optional<float> Config::getPaperStartAngle(std::size_t i) const
{
    // Empty for a bad index as well as for a paper without a start angle; only the failed check
    // tells the two apart.
    const PaperDesc* p = paper(i);
    return p ? p->startAngle : std::nullopt;
}

std::optional<bool> Config::isPaperFixed(std::size_t i) const
{
    const PaperDesc* p = paper(i);
    return p ? p->fixedAtStart : std::nullopt;
}

std::size_t Config::getPaperThumbtacksQuantity(std::size_t i) const
{
    // Zero for a bad index, so a loop over the thumbtacks makes no pass.
    const PaperDesc* p = paper(i);
    return p ? p->thumbtacks.size() : 0;
}

std::string Config::getPaperThumbtackTextureName(std::size_t i, std::size_t t) const
{
    const ThumbtackDesc* tack = thumbtack(i, t);
    return tack ? tack->texture : std::string();
}

Vector3 Config::getPaperThumbtackPosition(std::size_t i, std::size_t t) const
{
    const ThumbtackDesc* tack = thumbtack(i, t);
    return tack ? tack->position : Vector3(0.0f, 0.0f, 0.0f);
}

Vector2 Config::getPaperThumbtackPivot(std::size_t i, std::size_t t) const
{
    const ThumbtackDesc* tack = thumbtack(i, t);
    return tack ? tack->pivot : Vector2(0.0f, 0.0f);
}

std::string Config::getMagnetTextureName(std::size_t i) const
{
    const MagnetDesc* m = magnet(i);
    return m ? m->texture : std::string();
}

Vector3 Config::getMagnetPosition(std::size_t i) const
{
    const MagnetDesc* m = magnet(i);
    return m ? m->position : Vector3(0.0f, 0.0f, 0.0f);
}

Vector2 Config::getMagnetPivot(std::size_t i) const
{
    const MagnetDesc* m = magnet(i);
    return m ? m->pivot : Vector2(0.0f, 0.0f);
}

float Config::getMagnetAngle(std::size_t i) const
{
    const MagnetDesc* m = magnet(i);
    return m ? m->angleDegrees : 0.0f;
}

std::optional<Vector3> Config::getMagnetFinalPosition(std::size_t i) const
{
    const MagnetDesc* m = magnet(i);
    return m ? m->finalPosition : std::nullopt;
}
}
