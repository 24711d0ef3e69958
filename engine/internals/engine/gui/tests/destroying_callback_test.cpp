// Observers that destroy what their event came from: the widget, the whole
// tree, the reloaded layout or the manager. The dispatch must stop touching
// what died, which AddressSanitizer checks.
#include "engine/internals/engine/gui/tests/interactive_test_world.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/checkbox.h"
#include "engine/internals/engine/gui/slider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace GuiTest;
using Gui::GuiManager;

namespace
{
// The drawing world is set up by the program's other tests.
constexpr int kEmptySpot = 600;

// Layout differs from Tree in that a reload builds the same widgets again: new objects answer to
// the old ids at the old places, whereas the cleared tree stays empty.
enum class Victim
{
    Widget,
    Tree,
    Layout,
    Manager
};

const char* victimName(Victim victim)
{
    switch (victim)
    {
    case Victim::Widget:
        return "the widget";
    case Victim::Tree:
        return "the tree";
    case Victim::Layout:
        return "the reloaded layout";
    case Victim::Manager:
        return "the manager";
    }
    return "?";
}

enum class Trigger
{
    Click,
    Enter,
    StateChange
};

// Runs its action once, on the first event of its kind it hears.
class DestroyingCallback : public Gui::WidgetEventCallback
{
public:
    DestroyingCallback(Trigger trigger, std::function<void()> action) : trigger_(trigger), action_(std::move(action)) {}
    void onClick(const CrcString&) override { fire(Trigger::Click); }
    void onMouseEnter(const CrcString&, int, int) override { fire(Trigger::Enter); }
    void onStateChanged(const CrcString&) override { fire(Trigger::StateChange); }

private:
    // The action is moved into a local before it runs, because it may delete this callback along
    // with the manager that owns it; after the call no member may be touched. Emptying action_
    // also makes later events do nothing, so widgets of a reloaded layout are not destroyed again.
    void fire(Trigger trigger)
    {
        if (trigger == trigger_)
            if (std::function<void()> action = std::exchange(action_, nullptr))
                action();
    }
    Trigger trigger_;
    std::function<void()> action_;
};

// The same from the manager's common events.
class DestroyingManagerCallback : public Gui::GuiManagerCallback
{
public:
    DestroyingManagerCallback(Gui::CommonEvent event, std::function<void()> action)
        : event_(event), action_(std::move(action))
    {
    }
    // The event comes without a widget id, so the first matching one from any widget sets off the
    // action. As in the other observer, the action runs from a local since this object may die
    // during it.
    void onWidgetEvent(GuiManager&, Gui::CommonEvent event, Gui::WidgetType) override
    {
        if (event == event_)
            if (std::function<void()> action = std::exchange(action_, nullptr))
                action();
    }

private:
    Gui::CommonEvent event_;
    std::function<void()> action_;
};

struct Target
{
    const char* id;
    int x;
    int y;
};

// A button, a check box and a slider, each 32 by 32.
const Target kTargets[] = {{"b", 110, 110}, {"c", 210, 110}, {"s", 310, 110}};

class DestroyingCallbackTest : public InteractiveTest
{
protected:
    void open()
    {
        manager_ = loadScreen(R"(<gui>
            <button id="b"><position x="100" y="100"/><view><normal src="pics/red.tga"/></view></button>
            <checkbox id="c"><position x="200" y="100"/><view><normal src="pics/red.tga"/></view></checkbox>
            <slider id="s"><view><normal src="pics/red.tga"/></view>
                <slideline><start x="300" y="100"/><end x="500" y="100"/></slideline></slider>
            </gui>)");
        ASSERT_TRUE(errors().empty()) << errors().front();
    }

    // Added after the destroying observer, so it hears only what is told after it.
    void addRecorder()
    {
        // Replacing the recorder is allowed only while no manager knows the old one; the tests
        // reset manager_ at the end of each round before they come back here.
        recorder_ = std::make_unique<RecordingCallback>(log_);
        for (const Target& target : kTargets)
            manager_->addWidgetEventCallback(CrcString(target.id), *recorder_, false);
    }

    void destroy(Victim victim, const char* id)
    {
        switch (victim)
        {
        case Victim::Widget:
            manager_->getRootWidget().destroyChild(manager_->getRootWidget().findWidget(CrcString(id), false));
            break;
        case Victim::Tree:
            manager_->getRootWidget().clearChildren();
            break;
        case Victim::Layout:
            manager_->reload();
            break;
        case Victim::Manager:
            manager_.reset();
            break;
        }
    }

    // The manager's observers hear common events before the ids' observers.
    void addDestroyer(bool fromManager, Trigger trigger, Victim victim, const char* id)
    {
        // Captures the fixture and not the callback, so the action stays valid while it deletes
        // the callback that started it. The id points to a string literal from kTargets.
        auto action = [this, victim, id] { destroy(victim, id); };
        // Only Enter and Click have a common event here; StateChange is passed just with
        // fromManager false. Both branches hand the new callback over to the manager through the
        // last argument, true.
        if (fromManager)
            manager_->addManagerCallback(
                *new DestroyingManagerCallback(trigger == Trigger::Enter ? Gui::CE_MouseEnter : Gui::CE_Click, action),
                true);
        else
            manager_->addWidgetEventCallback(CrcString(id), *new DestroyingCallback(trigger, action), true);
    }

    void mouse(int type, int x, int y)
    {
        if (manager_)
            manager_->onMouseEvent(type, x, y, 0);
        // Asked again, because the event may have destroyed the manager. If it lives, the update
        // gives it a chance to touch something that died.
        if (manager_)
            manager_->update(0.0f);
    }

    void click(const Target& target)
    {
        mouse(Gui::MET_MouseMove, target.x, target.y);
        mouse(Gui::MET_LeftButtonDown, target.x, target.y);
        mouse(Gui::MET_LeftButtonUp, target.x, target.y);
    }

    // Compares addresses and never reads through widget, so even a pointer to a destroyed widget
    // can be looked up. The root itself does not count as inside.
    static bool inTree(const Gui::Widget& root, const Gui::Widget* widget)
    {
        const std::vector<Gui::Widget*>& children = root.getChildren();
        return std::any_of(children.begin(), children.end(),
                           [&](const Gui::Widget* child) { return child == widget || inTree(*child, widget); });
    }

    // The manager, while it lives, points at no widget outside its tree.
    void expectNoDanglingReference() const
    {
        if (!manager_)
            return;
        for (const Gui::Widget* widget : {manager_->getHoverWidget(), manager_->getFocusedWidget(),
                                          manager_->getLockedWidget(), manager_->getDraggedWidget()})
            EXPECT_TRUE(!widget || inTree(manager_->getRootWidget(), widget));
    }

    bool heard(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

    std::unique_ptr<GuiManager> manager_;
    std::unique_ptr<RecordingCallback> recorder_;
};

const Victim kVictims[] = {Victim::Widget, Victim::Tree, Victim::Layout, Victim::Manager};

// Runs 2 observer kinds by 3 targets by 4 victims, 24 rounds, each with a new manager. The
// destroyer is added before the recorder, so a recorded click shows that the dispatch went on to
// the next observer after the destruction.
TEST_F(DestroyingCallbackTest, ClickObserverMayDestroyTheClickedWidgetItsTreeOrTheManager)
{
    for (const bool fromManager : {false, true})
        for (const Target& target : kTargets)
            for (const Victim victim : kVictims)
            {
                SCOPED_TRACE(std::string(fromManager ? "manager observer" : "id observer") + " of " + target.id +
                             " destroys " + victimName(victim));
                open();
                addDestroyer(fromManager, Trigger::Click, victim, target.id);
                addRecorder();
                click(target);
                EXPECT_EQ(manager_ == nullptr, victim == Victim::Manager);
                // The ids' observers outlive a widget, not the manager.
                EXPECT_EQ(heard(std::string("cb click ") + target.id), victim != Victim::Manager);
                expectNoDanglingReference();
                // Nothing leaves the destroyed widget, and the spot stays usable.
                log_.clear();
                mouse(Gui::MET_MouseMove, kEmptySpot, kEmptySpot);
                // googletest evaluates the streamed part only when the check fails, so front() is
                // not called on an empty log.
                EXPECT_TRUE(log_.empty()) << log_.front();
                // The destroyer has spent its action, so this click destroys nothing. Only a
                // reloaded layout has the target at the spot again, and the id observers, which
                // survive the reload, hear it; with no manager mouse() does nothing and the log
                // stays empty.
                click(target);
                expectNoDanglingReference();
                EXPECT_EQ(heard(std::string("cb click ") + target.id), victim == Victim::Layout);
                log_.clear();
                manager_.reset();
            }
}

TEST_F(DestroyingCallbackTest, MouseEnterObserverMayDestroyTheEnteredWidgetItsTreeOrTheManager)
{
    for (const bool fromManager : {false, true})
        for (const Victim victim : kVictims)
        {
            // Buttons have the common enter event.
            const Target& target = kTargets[0];
            SCOPED_TRACE(std::string(fromManager ? "manager observer" : "id observer") + " destroys " +
                         victimName(victim));
            open();
            addDestroyer(fromManager, Trigger::Enter, victim, target.id);
            addRecorder();
            mouse(Gui::MET_MouseMove, target.x, target.y);
            EXPECT_EQ(manager_ == nullptr, victim == Victim::Manager);
            // Even after a reload, with a new button under the pointer, nothing is hovered until
            // the mouse moves again.
            EXPECT_TRUE(!manager_ || !manager_->getHoverWidget());
            expectNoDanglingReference();
            // The next move leaves nothing behind; coming back finds what is there now.
            log_.clear();
            // The reloaded button was not entered yet, so it has no leaving to report either; in
            // the other rounds the button or the manager is gone.
            mouse(Gui::MET_MouseMove, kEmptySpot, kEmptySpot);
            EXPECT_TRUE(log_.empty()) << log_.front();
            mouse(Gui::MET_MouseMove, target.x, target.y);
            // Expects the line "cb enter b(110,110)" after a reload only, as there the new button
            // is entered for the first time.
            EXPECT_EQ(heard(std::string("cb enter ") + target.id + "(" + std::to_string(target.x) + "," +
                            std::to_string(target.y) + ")"),
                      victim == Victim::Layout);
            expectNoDanglingReference();
            log_.clear();
            manager_.reset();
        }
}

// Covers destruction in the middle of a press, before there is a click. Only id observers are
// tried, as addDestroyer has no common event for a state change: 3 targets by 4 victims, 12
// rounds.
TEST_F(DestroyingCallbackTest, PressedStateObserverMayDestroyThePressedWidgetItsTreeOrTheManager)
{
    for (const Target& target : kTargets)
        for (const Victim victim : kVictims)
        {
            SCOPED_TRACE(std::string("state observer of ") + target.id + " destroys " + victimName(victim));
            open();
            // Hovered before the observer listens: the press changes the state next.
            mouse(Gui::MET_MouseMove, target.x, target.y);
            addDestroyer(false, Trigger::StateChange, victim, target.id);
            mouse(Gui::MET_LeftButtonDown, target.x, target.y);
            EXPECT_EQ(manager_ == nullptr, victim == Victim::Manager);
            expectNoDanglingReference();
            // The release reaches a manager whose pressed widget is gone or, after a reload,
            // replaced by one that was not pressed; in neither case may the manager still point at
            // the dead one.
            mouse(Gui::MET_LeftButtonUp, target.x, target.y);
            mouse(Gui::MET_MouseMove, kEmptySpot, kEmptySpot);
            expectNoDanglingReference();
            manager_.reset();
        }
}
}
