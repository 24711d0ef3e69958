#pragma once

#include "engine/internals/math/vector2.h"
#include "engine/internals/serialize/serializable.h"

#include <optional>
#include <string>

namespace Gamecore
{
// A request for an in-game message box, queued by the model until its dialog shows it.
class MessageBoxData final : public Serializable
{
public:
    MessageBoxData() = default;
    MessageBoxData(std::string kind, std::string textId, std::optional<std::string> script,
                   std::optional<std::string> picture, std::optional<Vector2> pictureSize,
                   std::optional<Vector2> picturePivot, bool answeredByHandler, bool removeOnOpen);

    // "message", "message_with_picture" or "confirmation".
    const std::string& getKind() const { return kind_; }
    const std::string& getTextId() const { return textId_; }
    const std::optional<std::string>& getPicture() const { return picture_; }
    const std::optional<Vector2>& getPictureSize() const { return pictureSize_; }
    const std::optional<Vector2>& getPicturePivot() const { return picturePivot_; }
    // A script reference run after the dialog, resolved against the requesting script.
    const std::optional<std::string>& getScript() const { return script_; }
    bool isAnsweredByHandler() const { return answeredByHandler_; }
    // Leaves the queue when its dialog opens rather than when it closes.
    bool isRemovedOnOpen() const { return removeOnOpen_; }

    void serialize(SerializeArchive& arc) override;

private:
    std::string kind_;
    std::string textId_;
    std::optional<std::string> picture_;
    std::optional<Vector2> pictureSize_;
    std::optional<Vector2> picturePivot_;
    std::optional<std::string> script_;
    bool answeredByHandler_ = false;
    bool removeOnOpen_ = false;
};
}
