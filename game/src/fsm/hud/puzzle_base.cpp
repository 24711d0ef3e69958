/*
 * Binds the puzzle panel's widgets by name and builds the fade that shows and hides the panel.
 * Each binding looks the widgets up afresh, logs a missing one and leaves its pointer null, so
 * callers must test what the getters return. The skip button starts disabled and its progress at
 * zero.
 */
#include "game/src/fsm/hud/puzzle_base.h"

#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/reversible_widget_fade.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/progress_indicator.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/state_cast.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates::HudStates
{
std::unique_ptr<Gamecore::ReversibleAnimation> PuzzleBase::initGuiImpl()
{
    const std::string name = className();
    panel_ = findWidget(panelName);
    if (!panel_)
        ORB_LOG_ERROR("%s: group \"%s\" not found!", name.c_str(), panelName);

    // A widget of another type under this name also gives null and is logged as not found.
    skipButton_ = dynamic_cast<Gui::Button*>(findWidget(skipButtonName));
    if (skipButton_)
        skipButton_->disable();
    else
        ORB_LOG_ERROR("%s: button \"%s\" not found!", name.c_str(), skipButtonName);

    helpButton_ = dynamic_cast<Gui::Button*>(findWidget(helpButtonName));
    if (!helpButton_)
        ORB_LOG_ERROR("%s: button \"%s\" not found!", name.c_str(), helpButtonName);

    skipProgress_ = dynamic_cast<Gui::ProgressIndicator*>(findWidget(skipProgressName));
    if (skipProgress_)
        skipProgress_->setState(0);
    else
        ORB_LOG_ERROR("%s: progress \"%s\" not found!", name.c_str(), skipProgressName);

    // Not played: the panel shows from the moment it is bound.
    return createHider();
}

std::unique_ptr<Gamecore::ReversibleAnimation> PuzzleBase::createHider()
{
    // Runs after panel_ is assigned, since the fade is built on that pointer; the duration comes
    // from the HUD's configuration.
    const float fadeTime = Fini::requireAncestor<HudBase>(*this).getRoot().getConfig().hud_.skipPuzzleFadeTime;
    return std::make_unique<Gamecore::ReversibleWidgetFade>(panel_, fadeTime);
}
}
