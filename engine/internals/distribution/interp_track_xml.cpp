/*
 * Reads and writes an interpolation track as an optional looped element plus one element per key.
 * Loading starts from a default track, so an element with neither child gives a track without
 * keys. Once a looped or key element is present, its attributes are required and a missing one
 * throws. Saving writes the same attribute names the loader reads, so both lists must change
 * together.
 */
#include "engine/internals/distribution/distribution_xml.h"

#include "engine/internals/distribution/xml_number.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace
{
// Nonzero integers count as true, so a 2 in the file is set and comes back as 1 when saved.
bool readFlag(const TiXmlElement* element, const char* name)
{
    return TiXmlExt::readAttrChecked<int>(element, name) != 0;
}
}

Interp::Track loadInterpTrack(const TiXmlElement* element)
{
    Interp::Track track;
    if (const TiXmlElement* looped = element->FirstChildElement("looped"))
    {
        track.setCycleBeforeStart(readFlag(looped, "left"));
        track.setCycleAfterEnd(readFlag(looped, "right"));
    }
    for (const TiXmlElement* keyElement = element->FirstChildElement("key"); keyElement;
         keyElement = keyElement->NextSiblingElement("key"))
    {
        Interp::TrackKey key;
        key.type_ = TiXmlExt::readAttrChecked<int>(keyElement, "type");
        key.time_ = TiXmlExt::readAttrChecked<float>(keyElement, "time");
        key.inValue_ = TiXmlExt::readAttrChecked<float>(keyElement, "in");
        key.outValue_ = TiXmlExt::readAttrChecked<float>(keyElement, "out");
        key.corner_ = readFlag(keyElement, "corner");
        key.broken_ = readFlag(keyElement, "broken");
        key.inTangent_.x = TiXmlExt::readAttrChecked<float>(keyElement, "intanx");
        key.inTangent_.y = TiXmlExt::readAttrChecked<float>(keyElement, "intany");
        key.outTangent_.x = TiXmlExt::readAttrChecked<float>(keyElement, "outtanx");
        key.outTangent_.y = TiXmlExt::readAttrChecked<float>(keyElement, "outtany");
        // The track orders keys by time and keeps equal times in the order added: times 2, 1, 2
        // end up as 1, 2, 2.
        track.addKey(key);
    }
    return track;
}

void saveInterpTrack(const Interp::Track& track, TiXmlElement* element)
{
    // Written even when both flags are off, although the loader accepts a track without it.
    TiXmlElement* looped = TiXmlExt::addChildElement(element, "looped");
    XmlNumber::set(looped, "left", int(track.cycleBeforeStart()));
    XmlNumber::set(looped, "right", int(track.cycleAfterEnd()));
    for (const Interp::TrackKey& key : track.keys())
    {
        TiXmlElement* keyElement = TiXmlExt::addChildElement(element, "key");
        XmlNumber::set(keyElement, "type", int(key.type_));
        XmlNumber::set(keyElement, "corner", int(key.corner_));
        XmlNumber::set(keyElement, "broken", int(key.broken_));
        XmlNumber::set(keyElement, "time", key.time_);
        XmlNumber::set(keyElement, "in", key.inValue_);
        XmlNumber::set(keyElement, "out", key.outValue_);
        XmlNumber::set(keyElement, "intanx", key.inTangent_.x);
        XmlNumber::set(keyElement, "intany", key.inTangent_.y);
        XmlNumber::set(keyElement, "outtanx", key.outTangent_.x);
        XmlNumber::set(keyElement, "outtany", key.outTangent_.y);
    }
}
