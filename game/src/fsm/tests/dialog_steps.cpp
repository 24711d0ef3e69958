/*
 * Looks widgets up by name in a dialog's widget tree, to read its prompt or to click one of its
 * buttons in the running test game. The system dialog steps first ask the harness for an active
 * SystemDialogOpen state, then pass that state's dialog to the general steps.
 */
#include "game/src/fsm/tests/dialog_steps.h"

#include "game/src/fsm/system_dialog_open.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include <gtest/gtest.h>

namespace DialogSteps
{
std::string describe(const FsmStates::DialogBase& dialog)
{
    const auto* prompt =
        dynamic_cast<const Gui::Label*>(dialog.getGuiManager().getRootWidget().findWidget(CrcString("prompt"), false));
    if (!prompt)
        return dialog.getName() + ": (no prompt)";
    // A prompt set by text key is described by the key itself, so the result does not depend on
    // the text behind it.
    return dialog.getName() + ": " +
           (prompt->isTextKey() ? prompt->getTextKey() : PhysFsExt::wstringToUtf8(prompt->getText().c_str()));
}

std::string shownSystemDialog(const GameHarness& game)
{
    const auto* open = Harness::active<FsmStates::SystemDialogOpen>(game);
    return open ? describe(open->getDialog()) : std::string();
}

void clickButton(GameHarness& game, const FsmStates::DialogBase& dialog, const char* id)
{
    const Gui::Widget* button = dialog.getGuiManager().getRootWidget().findWidget(CrcString(id), false);
    ASSERT_NE(button, nullptr) << id;
    Harness::click(game, *button);
}

void answerSystemDialog(GameHarness& game, const char* id)
{
    const auto* open = Harness::active<FsmStates::SystemDialogOpen>(game);
    // A failed ASSERT returns from this function only; the calling test runs on.
    ASSERT_NE(open, nullptr) << "no system dialog shows";
    clickButton(game, open->getDialog(), id);
}
}
