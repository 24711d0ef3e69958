#pragma once

#include "fsm/dialog_result_handler.h"

#include "fini/fsm.h"

#include <optional>
#include <utility>

namespace Helpers
{
// Posts its event when the player confirmed (OK or yes); a refusal or a
// dialog closed without a button posts nothing.
template <class E>
class ConfirmationDialogResultHandler : public DialogResultHandler
{
public:
    // Without an event a default-made E is posted.
    explicit ConfirmationDialogResultHandler(Fini::Fsm& fsm, std::optional<E> event = std::nullopt)
        : fsm_(fsm), event_(std::move(event))
    {
    }

    void handleResult(EDialogResult result) override
    {
        if (result != DR_Ok && result != DR_Yes)
            return;
        fsm_.postEvent(event_ ? *event_ : E());
    }

private:
    Fini::Fsm& fsm_;
    std::optional<E> event_;
};
}
