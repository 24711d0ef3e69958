/*
 * Fills a message box request in one step and passes its fields through an archive, with one
 * method for both saving and loading.
 */
#include "game/src/gamecore/message_box_data.h"

#include "game/src/gamecore/record_vector2.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <utility>

namespace Gamecore
{
MessageBoxData::MessageBoxData(std::string kind, std::string textId, std::optional<std::string> script,
                               std::optional<std::string> picture, std::optional<Vector2> pictureSize,
                               std::optional<Vector2> picturePivot, bool answeredByHandler, bool removeOnOpen)
    : kind_(std::move(kind)), textId_(std::move(textId)), picture_(std::move(picture)), pictureSize_(pictureSize),
      picturePivot_(picturePivot), script_(std::move(script)), answeredByHandler_(answeredByHandler),
      removeOnOpen_(removeOnOpen)
{
}

void MessageBoxData::serialize(SerializeArchive& arc)
{
    // The order of these statements is the layout of the record, shared by both directions, so a
    // field moved, added or dropped here changes how existing records read. It differs from the
    // constructor's order, where script comes before picture.
    arc % kind_ % textId_;
    serializeOptional(arc, picture_);
    serializeRecordOptionalVector2(arc, pictureSize_);
    serializeRecordOptionalVector2(arc, picturePivot_);
    serializeOptional(arc, script_);
    arc % answeredByHandler_ % removeOnOpen_;
}
}
