#include "fsm/player_messages.h"

#include "localization/string_base.h"

#include "tinyxml_ext/crc_string.h"

namespace PlayerMessages
{
FsmEvents::ShowSystemDialog messageDialog(const char* textId, std::shared_ptr<DialogResultHandler> resultHandler)
{
    return FsmEvents::ShowSystemDialog("message", StringBase::instance()->getString(CrcString(textId)),
                                       std::move(resultHandler));
}
}
