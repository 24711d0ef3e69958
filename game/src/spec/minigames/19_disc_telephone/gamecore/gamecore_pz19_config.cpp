/*
 * Reads the telephone's slots, return speed and keyword from XML and serves them by slot index.
 * The constructor loads the given file, or the default one for the folder name when it gets no
 * path. A missing element or a keyword of the wrong length leaves resourceChangedImpl by an
 * exception, and clearImpl sets the state that has no slots and a default word.
 */
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

namespace Gamecore::Puzzles::DiscTelephone
{
Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

const Config::Slot& Config::slot(unsigned slotIndex) const
{
    ORB_CHECK(slotIndex < slots_.size());
    // Past the check a caller still gets a slot that dials nothing.
    static const Slot none;
    return slotIndex < slots_.size() ? slots_[slotIndex] : none;
}

const char* Config::getSlotMaskName(unsigned slotIndex) const
{
    return slot(slotIndex).maskName.c_str();
}

const std::string& Config::getSlotChars(unsigned slotIndex) const
{
    return slot(slotIndex).chars;
}

float Config::getSlotMaxAngleDeg(unsigned slotIndex) const
{
    return slot(slotIndex).maxAngleDeg;
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/)
{
    using namespace TiXmlExt;
    const TiXmlElement& list = getFirstChildChecked(root, "slots");
    // The first slot is required, further ones are not; the loop ends when no sibling named "slot"
    // follows.
    for (const TiXmlElement* element = &getFirstChildChecked(list, "slot"); element;
         element = element->NextSiblingElement("slot"))
        slots_.push_back(Slot{attributeTextChecked(element, "mask"), readFloatChecked(element, "max_angle_degrees"),
                              attributeTextChecked(element, "chars")});
    backRotationSpeed_ = readFloatChecked(getFirstChildChecked(root, "back_rotation_speed"), "deg_per_sec");
    keyword_ = attributeTextChecked(&getFirstChildChecked(root, "keyword"), "value");
    // The dialling writes five positions and judges the fifth as the last.
    if (keyword_.size() != keywordLength)
    {
        ORB_LOG_ERROR("keyword \"%s\" has %d characters, not %d", keyword_.c_str(), int(keyword_.size()),
                      int(keywordLength));
        throw TiXmlExt::Exception();
    }
}

void Config::clearImpl()
{
    slots_.clear();
    backRotationSpeed_ = 1.0f;
    // Five characters long, so the length rule holds for the default word too and size() - 1
    // cannot wrap.
    keyword_ = "abcde";
}
}
