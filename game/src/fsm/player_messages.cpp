/*
 * Turns a string id into the dialog or text the player sees; the id is looked up during the call,
 * so the string table has to be initialized by then.
 */
#include "game/src/fsm/player_messages.h"

#include "game/src/localization/string_base.h"

#include "engine/internals/tinyxml_ext/crc_string.h"

namespace PlayerMessages
{
FsmEvents::ShowSystemDialog messageDialog(const char* textId, std::shared_ptr<DialogResultHandler> resultHandler)
{
    return FsmEvents::ShowSystemDialog("message", StringBase::instance()->getString(CrcString(textId)),
                                       std::move(resultHandler));
}

FsmEvents::ShowSystemDialog messageDialog(const char* textId, const std::string& value)
{
    return FsmEvents::ShowSystemDialog("message", StringBase::instance()->getString(CrcString(textId)), {}, value);
}

std::string textWithValue(const char* textId, const std::string& value)
{
    static const std::string marker = "%1";
    std::string text = StringBase::instance()->getString(CrcString(textId));
    // The search resumes behind the inserted value, so a value that itself holds "%1" is not
    // expanded again.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
    return text;
}
}
