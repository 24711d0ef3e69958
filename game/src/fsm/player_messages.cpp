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
}
