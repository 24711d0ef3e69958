#pragma once

#include "game/src/fsm/dialog_result_handler.h"

#include "fini/fsm.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace Helpers
{
// Posts its event when the player confirmed (OK or yes); a refusal or a
// dialog closed without a button posts nothing.
template <class E>
class ConfirmationDialogResultHandler : public DialogResultHandler
{
public:
    // Without an event a default-made E is posted; an E that cannot be
    // default-made needs the event.
    explicit ConfirmationDialogResultHandler(Fini::Fsm& fsm, std::optional<E> event = std::nullopt)
        : fsm_(fsm), event_(std::move(event))
    {
    }

    void handleResult(EDialogResult result) override
    {
        if (result != DR_Ok && result != DR_Yes)
            return;
        if (event_)
            fsm_.postEvent(*event_);
        else if constexpr (std::is_default_constructible_v<E>)
            fsm_.postEvent(E());
    }

private:
    Fini::Fsm& fsm_;
    std::optional<E> event_;
};
}
