/*
 * Fills the round's settings from XML and blends the two guide rails into the rail for a given
 * ratio. A load sets defaults, reads the attributes over them, then tests the result with
 * brokenRule(). A parse failure, an exception from the XML helpers or a broken rule puts the
 * defaults back, so numbers from a half-read file are not kept. calcRailLerp() works from these
 * fields without testing them again, so code that writes them directly must keep the same rules.
 */
#include "game/src/spec/ether/gamecore/ether_hob_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>

namespace Gamecore
{
namespace
{
using TiXmlExt::getFirstChildChecked;
using TiXmlExt::readAttrChecked;

// The last column and row of the 1024 x 768 screen.
constexpr float lastX = 1023.0f;
constexpr float lastY = 767.0f;
constexpr float borderTolerance = 0.001f;

void readRail(const TiXmlElement& rail, Vector2& start, Vector2& end)
{
    start.y = readAttrChecked<float>(rail, "start_y");
    start.x = readAttrChecked<float>(rail, "start_x");
    end.y = readAttrChecked<float>(rail, "end_y");
    end.x = readAttrChecked<float>(rail, "end_x");
}

// Halves go away from zero, as std::round does: 479.5 becomes 480 and -0.5 becomes -1.
Vector2 rounded(const Vector2& v)
{
    return {std::round(v.x), std::round(v.y)};
}

// Tests the four border lines without their extent: a point at x = 0 passes even if its y is off
// the screen.
bool isOnBorder(const Vector2& p)
{
    return std::fabs(p.x) <= borderTolerance || std::fabs(p.y) <= borderTolerance ||
           std::fabs(p.x - lastX) <= borderTolerance || std::fabs(p.y - lastY) <= borderTolerance;
}

// How far along dir from `from` the border across one axis lies (the farther
// of its two edges); infinite along an axis the direction barely crosses.
float distanceToBorder(float from, float dir, float last)
{
    if (std::fabs(dir) < 1e-3f)
        return std::numeric_limits<float>::infinity();
    // For a point within the screen, one quotient is zero or negative and the other reaches the
    // edge ahead. From 384 with dir -0.5 and last 1023 they are -1278 and 768, so the result is
    // 768.
    return std::max((last - from) / dir, -from / dir);
}
}

EtherHobConfig::EtherHobConfig()
{
    load();
}

// The fields are overwritten in place, so readers of this object see the new values from then on.
void EtherHobConfig::resourceChanged(const std::string& path)
{
    ORB_CHECK_AS(path == configFilePath, "resourceName == Const::configFilePath");
    load();
}

void EtherHobConfig::load()
{
    // Needed for the early return below: an unreadable file leaves the defaults, not the values of
    // an earlier load.
    setDefaults();
    LoggerPrefix prefix("%s::load()", className().c_str());
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(configFilePath);
    if (!text)
    {
        ORB_LOG_ERROR("could not open file \"%s\"", configFilePath);
        return;
    }
    loadFromText(text.get());
}

void EtherHobConfig::loadFromText(std::string_view text)
{
    // Repeated here because this method can be called without load(), and a parse failure returns
    // without resetting anything.
    setDefaults();
    LoggerPrefix prefix("%s::load()", className().c_str());
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, text))
    {
        ORB_LOG_ERROR("could not parse file \"%s\": %s", configFilePath, document.ErrorDesc());
        return;
    }
    try
    {
        const TiXmlElement* root = document.FirstChildElement("ether_hob");
        if (!root)
        {
            ORB_LOG_ERROR("absent tag \"%s\"", "ether_hob");
            throw TiXmlExt::ElementException(configFilePath, "ether_hob");
        }
        read(*root);
    }
    catch (const TiXmlExt::Exception&)
    {
        ORB_LOG_ERROR("failed to parse config, setting defaults");
        // read() may have thrown after writing some of the fields, so the whole set of numbers is
        // put back.
        setDefaults();
        return;
    }
    // Has to wait until read() is done, because some rules compare fields that are read
    // separately, such as min_z and max_z.
    if (const char* rule = brokenRule())
    {
        ORB_LOG_ERROR("%s, setting defaults", rule);
        setDefaults();
    }
}

// After a fallback these values are not tested again, so they must satisfy brokenRule()
// themselves.
void EtherHobConfig::setDefaults()
{
    offscreenLength_ = 0.0f;
    startScale_ = 1.0f;
    endScale_ = 0.0f;
    fadeOutStart_ = 1.0f;
    leftStart_ = {0.0f, 384.0f};
    leftEnd_ = {512.0f, 0.0f};
    rightStart_ = {512.0f, 767.0f};
    rightEnd_ = {0.0f, 384.0f};
    numVisible_ = 1;
    minVisibleSearchable_ = 1;
    minDistanceFromEachOther_ = 0.0f;
    minReappearTime_ = 0.0f;
    newObjectDelayMin_ = 0.0f;
    newObjectDelayMax_ = 0.0f;
    minObjectZ_ = 0.0f;
    maxObjectZ_ = 1.0f;
    farScaleMul_ = 1.0f;
    speedMin_ = 1.0f;
    speedMax_ = 1.0f;
    finalSpeedMul_ = 1.0f;
    speedMulSpeed_ = 1.0f;
    minMouseDistanceForSlowdownSq_ = 0.0f;
    slowdownMul_ = 1.0f;
    slowdownMulSpeed_ = 1.0f;
    numSearchableObjects_ = 1;
    numGarbageObjects_ = 2;
    hintExtraTime_ = 0.0f;
    hintZone_ = Rect(0, 0, 1024, 768);
}

void EtherHobConfig::read(const TiXmlElement& root)
{
    // Read first, and not reset by setDefaults(), so a file that fails further down still changes
    // the name.
    hobLocationName_ = makeAbsoluteResourcePath(
        TiXmlExt::attributeTextChecked(&getFirstChildChecked(root, "hob_location"), "name"), configFilePath);

    const TiXmlElement& rails = getFirstChildChecked(root, "rails");
    offscreenLength_ = readAttrChecked<float>(rails, "offscreen_length");
    startScale_ = readAttrChecked<float>(rails, "start_scale");
    endScale_ = readAttrChecked<float>(rails, "end_scale");
    fadeOutStart_ = readAttrChecked<float>(rails, "fade_out_start");
    readRail(getFirstChildChecked(rails, "left"), leftStart_, leftEnd_);
    readRail(getFirstChildChecked(rails, "right"), rightStart_, rightEnd_);

    const TiXmlElement& objects = getFirstChildChecked(root, "objects");
    numVisible_ = readAttrChecked<unsigned>(objects, "num_visible");
    minVisibleSearchable_ = readAttrChecked<unsigned>(objects, "min_visible_searchable");
    minDistanceFromEachOther_ = readAttrChecked<float>(objects, "min_distance_from_each_other");
    minReappearTime_ = readAttrChecked<float>(objects, "min_reappear_time");
    newObjectDelayMin_ = readAttrChecked<float>(objects, "new_object_delay_min");
    newObjectDelayMax_ = readAttrChecked<float>(objects, "new_object_delay_max");
    minObjectZ_ = readAttrChecked<float>(objects, "min_z");
    maxObjectZ_ = readAttrChecked<float>(objects, "max_z");
    farScaleMul_ = readAttrChecked<float>(objects, "far_scale_mul");
    speedMin_ = readAttrChecked<float>(objects, "speed_min");
    speedMax_ = readAttrChecked<float>(objects, "speed_max");
    finalSpeedMul_ = readAttrChecked<float>(objects, "final_speed_mul");
    speedMulSpeed_ = readAttrChecked<float>(objects, "speed_mul_speed");
    // The square can be compared with a squared distance, with no root to take: 50 becomes 2500. A
    // negative entry loses its sign, and one such as 1e20 overflows to infinity, which
    // brokenRule() refuses.
    const float slowdownDistance = readAttrChecked<float>(objects, "min_mouse_distance_for_slowdown");
    minMouseDistanceForSlowdownSq_ = slowdownDistance * slowdownDistance;
    slowdownMul_ = readAttrChecked<float>(objects, "slowdown_mul");
    slowdownMulSpeed_ = readAttrChecked<float>(objects, "slowdown_mul_speed");
    numSearchableObjects_ = readAttrChecked<unsigned>(getFirstChildChecked(objects, "searchable"), "quantity");
    numGarbageObjects_ = readAttrChecked<unsigned>(getFirstChildChecked(objects, "garbage"), "quantity");

    const TiXmlElement& hint = getFirstChildChecked(root, "hint");
    hintExtraTime_ = readAttrChecked<float>(hint, "extra_time");
    const TiXmlElement& zone = getFirstChildChecked(hint, "zone");
    hintZone_.bottom_ = readAttrChecked<int>(&zone, "bottom");
    hintZone_.right_ = readAttrChecked<int>(&zone, "right");
    hintZone_.top_ = readAttrChecked<int>(&zone, "top");
    hintZone_.left_ = readAttrChecked<int>(&zone, "left");
}

const char* EtherHobConfig::brokenRule() const
{
    // The rules below do not replace this test: an infinite max_z would pass the comparison with
    // min_z and make the depth step infinite.
    for (const float value : {offscreenLength_,
                              startScale_,
                              endScale_,
                              fadeOutStart_,
                              leftStart_.x,
                              leftStart_.y,
                              leftEnd_.x,
                              leftEnd_.y,
                              rightStart_.x,
                              rightStart_.y,
                              rightEnd_.x,
                              rightEnd_.y,
                              minDistanceFromEachOther_,
                              minReappearTime_,
                              newObjectDelayMin_,
                              newObjectDelayMax_,
                              minObjectZ_,
                              maxObjectZ_,
                              farScaleMul_,
                              speedMin_,
                              speedMax_,
                              finalSpeedMul_,
                              speedMulSpeed_,
                              minMouseDistanceForSlowdownSq_,
                              slowdownMul_,
                              slowdownMulSpeed_,
                              hintExtraTime_})
        if (!std::isfinite(value))
            return "every number must be finite";
    // The depth list steps by (max_z - min_z) / num_visible.
    if (!(minObjectZ_ < maxObjectZ_))
        return "min_z must be below max_z";
    // The limit applies to each count by itself, so 1000 searchable and 1000 garbage objects pass
    // together.
    if (numVisible_ > maxObjects || numSearchableObjects_ > maxObjects || numGarbageObjects_ > maxObjects)
        return "num_visible and each quantity must be at most 1000";
    // The multipliers move toward their targets at these rates.
    if (!(speedMulSpeed_ > 0.0f) || !(slowdownMulSpeed_ > 0.0f))
        return "speed_mul_speed and slowdown_mul_speed must be above 0";
    // Equal edges are accepted; the test refuses reversed ones.
    if (hintZone_.left_ > hintZone_.right_ || hintZone_.top_ > hintZone_.bottom_)
        return "the hint zone's left must not lie right of its right, nor its top below its bottom";
    return nullptr;
}

// r is not clamped here; the caller keeps it in range. With the default rails and r = 0.25 the
// blend gives a start of (128, 480) and an end of (384, 96). The start then slides back along that
// line to the left border, at about (0, 672).
void EtherHobConfig::calcRailLerp(float r, Vector2& start, Vector2& end) const
{
    start = rounded(Vector2::lerp(leftStart_, rightStart_, r));
    end = rounded(Vector2::lerp(leftEnd_, rightEnd_, r));
    // Points from the end back to the start, against the travel, so adding a positive multiple of
    // it moves a point outward.
    Vector2 dir = start - end;
    dir.normalizeFast();
    ORB_CHECK(std::fabs(dir.x) >= 1e-3f);
    ORB_CHECK(std::fabs(dir.y) >= 1e-3f);
    if (!isOnBorder(start) && dir.lengthSquared() > 0.0f)
    {
        // Both distances are measured from the end, so the old start matters only through the
        // direction it gave.
        const float tx = distanceToBorder(end.x, dir.x, lastX);
        const float ty = distanceToBorder(end.y, dir.y, lastY);
        ORB_CHECK_AS(!(tx < 0.0f), "dx >= 0.0f");
        ORB_CHECK_AS(!(ty < 0.0f), "dy >= 0.0f");
        // The border met first is the nearer one. In the example above tx is about 692 and ty
        // about 806, so the start stops at x = 0.
        const float t = std::min(tx, ty);
        if (std::isfinite(t))
        {
            start = end + dir * t;
            // Exactly on the border it stopped at, whatever the rounding.
            if (t == tx)
                start.x = dir.x > 0.0f ? lastX : 0.0f;
            else
                start.y = dir.y > 0.0f ? lastY : 0.0f;
        }
        ORB_CHECK_AS(isOnBorder(start), "start lies on a screen border");
    }
    // Comes last, because the border check above would fail for a start already pushed off the
    // screen. With an offscreen length of 100 the example start moves from (0, 672) to about
    // (-55.5, 755.2).
    start += dir * offscreenLength_;
}

// typeid on *this names the dynamic type, which is EtherHobConfig itself while the constructor
// runs load().
std::string EtherHobConfig::className() const
{
    return boost::core::demangle(typeid(*this).name());
}
}
