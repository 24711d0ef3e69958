/*
 * Keeps the current tutorial step and serializes it together with the enabled flag. The activate
 * forms build a fresh Active and put it in active_, so nothing of an earlier step survives. None
 * of them reads enabled_, so a step is stored even while tutorials are off.
 */
#include "game/src/gamecore/tutorial.h"

#include "game/src/gamecore/record_vector2.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

namespace Gamecore
{
Tutorial::Active::Active() = default;

void Tutorial::Active::serialize(SerializeArchive& arc)
{
    // The order of the fields is the stored format, for loading as well as saving; moving, adding
    // or dropping one makes data written earlier unreadable.
    arc % kind_ % x_ % y_;
    serializeRecordOptionalVector2(arc, anchor_);
    arc % arrowHidden_ % textId_;
    serializeOptional(arc, closeScript_);
    arc % journalButtonAllowed_ % hintButtonAllowed_;
}

void Tutorial::activate(std::uint32_t x, std::uint32_t y, const CrcString& textId,
                        const std::optional<std::string>& closeScript, const std::optional<Vector2>& anchor,
                        bool arrowHidden)
{
    Active step;
    step.kind_ = Active::Information;
    step.x_ = x;
    step.y_ = y;
    step.anchor_ = anchor;
    step.arrowHidden_ = arrowHidden;
    step.textId_ = textId;
    step.closeScript_ = closeScript;
    active_ = step;
}

void Tutorial::activateJournalInfo(std::uint32_t x, std::uint32_t y, const CrcString& textId,
                                   const std::optional<std::string>& closeScript, const std::optional<Vector2>& anchor)
{
    activate(x, y, textId, closeScript, anchor, false);
    // Must follow activate, which has just replaced the whole step and so cleared both button
    // flags.
    active_->journalButtonAllowed_ = true;
}

void Tutorial::activateHintBottleInfo(std::uint32_t x, std::uint32_t y, const CrcString& textId,
                                      const std::optional<std::string>& closeScript,
                                      const std::optional<Vector2>& anchor)
{
    activate(x, y, textId, closeScript, anchor, false);
    active_->hintButtonAllowed_ = true;
}

void Tutorial::activateObject(std::uint32_t x, std::uint32_t y, const CrcString& textId,
                              const std::optional<Vector2>& anchor)
{
    // The fields not set below keep the defaults of a new Active: no close script, arrow shown,
    // both button flags false.
    Active step;
    step.kind_ = Active::Object;
    step.x_ = x;
    step.y_ = y;
    step.anchor_ = anchor;
    step.textId_ = textId;
    active_ = step;
}

void Tutorial::serialize(SerializeArchive& arc)
{
    arc % enabled_;
    serializeOptional(arc, active_);
}
}
