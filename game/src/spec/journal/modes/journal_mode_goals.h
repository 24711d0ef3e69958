#pragma once

#include "game/src/spec/journal/gamecore/maps/map_callback.h"
#include "game/src/spec/journal/modes/journal_mode.h"

#include <memory>
#include <optional>
#include <vector>

namespace Gui
{
class GuiManager;
class Label;
class RenderableWidget;
}

namespace FsmStates
{
// The goals of the current chapter as buttons "btn_goal_NN", those done
// struck out, and the page of the goal shown.
class JournalModeGoals : public JournalMode, public Gamecore::MapCallback
{
public:
    static constexpr const char* baseLayout = "maps/_goals_common.gui";
    // A finished goal's text and strike-through: paler than an open goal's,
    // yet dark enough on the paper to be read.
    static constexpr float doneOpacity = 0.8f;

    explicit JournalModeGoals(JournalModeHost& host);
    ~JournalModeGoals() override;

    void refreshGoalsList();
    // No page for an index past the goals or a goal without a zoom layout.
    void showGoalDetails(unsigned index);
    // Full opacity while hovered, else by whether the goal is still active.
    void refreshGoalButton(unsigned index);

    std::optional<unsigned> getHoveredGoal() const { return hoveredGoal_; }
    void setHoveredGoal(std::optional<unsigned> index) { hoveredGoal_ = index; }
    std::optional<unsigned> getShownGoal() const { return shownGoal_; }

    Gui::GuiManager& getBase() const { return *guiBase_; }
    Gui::GuiManager* getDetails() const { return details_.get(); }

    void forEachGui(const GuiVisitor& visitor) override;
    void refresh() override;
    void loadCurrentResources() override;
    void loadNeighbourResources() override;

    void onMapChanged(Gamecore::Map& map) override;

protected:
    void updateImpl(float seconds) override;

private:
    std::optional<unsigned> hoveredGoal_;
    std::optional<unsigned> shownGoal_;
    std::unique_ptr<Gui::GuiManager> guiBase_;
    std::unique_ptr<Gui::GuiManager> details_;
    std::vector<Gui::Label*> buttonLabels_;
    std::vector<Gui::RenderableWidget*> buttonStrikethroughs_;
};
}
