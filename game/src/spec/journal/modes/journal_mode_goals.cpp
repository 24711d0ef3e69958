/*
 * Fills a fixed row of layout buttons from the current chapter's goals and shows the page of one
 * goal beside them. refreshGoalsList writes texts, strike-throughs and the current goal's marks,
 * and stores the label and strike of each filled button under the goal's index. Each update then
 * uses these stored pointers to set only the opacity, by hover and by whether the goal is still
 * active. The pointers belong to widgets of the base layout, which lives as long as the screen,
 * while the details page is replaced by showGoalDetails.
 */
#include "game/src/spec/journal/modes/journal_mode_goals.h"

#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/widget.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace FsmStates
{
namespace
{
const CrcString lblGoalId("lbl_goal");
const CrcString strikethroughId("strikethrough");
const CrcString fixedId("fixed");

constexpr float activeOpacity = 1.0f;
// The strike-through reaches this far past the text on each side.
constexpr int strikeOverhang = 4;

// The index is padded to two digits: 3 looks for "btn_goal_03", 12 for "btn_goal_12". A missing
// widget and one that is not a button both give null, which the caller takes as the end of the
// row.
Gui::Button* findGoalButton(Gui::GuiManager& gui, unsigned index)
{
    char name[32];
    std::snprintf(name, sizeof name, "btn_goal_%02u", index);
    return dynamic_cast<Gui::Button*>(gui.getRootWidget().findWidget(CrcString(name), false));
}

// Width of the text in whole pixels, rounded to nearest; 0 when the label has no font. The font
// measures wide characters, hence the conversion from UTF-8.
int measuredWidth(const Gui::Label& label, const std::string& text)
{
    Font* font = label.getFont();
    return font ? int(std::lround(font->measureText(PhysFsExt::utf8ToWString(text.c_str()), false).x)) : 0;
}
}

JournalModeGoals::JournalModeGoals(JournalModeHost& host)
    : JournalMode(JMT_Goals, host), guiBase_(Gui::GuiManager::loadLayout("journal_goals_common", baseLayout))
{
    // A marker of any map can be a goal, so the screen listens to all maps and not just to the one
    // the player is on.
    for (int id = 0; id < Gamecore::mapCount; ++id)
        getJournal().getMap(id).addCallback(*this);
    refreshGoalsList();
    showGoalDetails(getJournal().getCurrentGoalIndex());
}

// Defined here, where Gui::GuiManager is a complete type, as the unique_ptr members need it to
// delete their layouts.
JournalModeGoals::~JournalModeGoals() = default;

void JournalModeGoals::refreshGoalsList()
{
    const LoggerPrefix prefix("%s::refreshGoalsList()", className().c_str());
    buttonLabels_.clear();
    buttonStrikethroughs_.clear();
    Gamecore::Journal& journal = getJournal();
    const unsigned goalCount = unsigned(journal.getCurrentChapterGoals().size());
    // The layout decides how many buttons there are: the loop ends at the first number without a
    // button. With 8 buttons and 5 goals, buttons 5 to 7 are hidden and the two vectors end with 5
    // entries; with more goals than buttons, the surplus goals are not listed.
    for (unsigned i = 0;; ++i)
    {
        Gui::Button* button = findGoalButton(*guiBase_, i);
        if (!button)
            break;
        if (i >= goalCount)
        {
            button->setVisible(false);
            continue;
        }
        int mapId = 0;
        std::string name;
        journal.getCurrentChapterGoal(i, mapId, name);
        const Gamecore::MapMarkerConfig* marker = findListedMarker(mapId, name);
        if (!marker)
        {
            // Kept in step with the buttons, so that index i stays goal i.
            button->setVisible(false);
            buttonLabels_.push_back(nullptr);
            buttonStrikethroughs_.push_back(nullptr);
            continue;
        }
        ORB_CHECK_AS(marker->type_ == Gamecore::MMT_Goal, "markerCfg.type_ == Gamecore::MMT_Goal");
        button->setVisible(true);
        const bool active = journal.getMap(mapId).isMarkerActive(name);

        Gui::Widget* labelWidget = button->findWidget(lblGoalId, false);
        auto* label = dynamic_cast<Gui::Label*>(labelWidget);
        // Stays empty without a label, which is different from a measured width of 0: the
        // strike-through below is shown only when a text was set.
        std::optional<int> textWidth;
        if (label)
        {
            const std::string text = StringBase::instance()->getString(marker->tip_);
            label->setTextId(text);
            textWidth = measuredWidth(*label, text);
            label->setAlpha(active ? activeOpacity : doneOpacity);
        }
        else if (labelWidget)
            ORB_LOG_ERROR("widget '%s' inside goal %u button is not a label", lblGoalId.text.c_str(), i);
        else
            ORB_LOG_ERROR("widget '%s' not found inside goal %u button", lblGoalId.text.c_str(), i);
        buttonLabels_.push_back(label);

        Gui::Widget* strikeWidget = button->findWidget(strikethroughId, false);
        Gui::RenderableWidget* strike = strikeWidget ? strikeWidget->getRenderableWidget() : nullptr;
        if (strike)
        {
            // Without a label there is no text to strike out.
            const bool struck = !active && textWidth;
            strike->setVisible(struck);
            if (struck)
            {
                // The line is centred over the label's width and sticks out on both sides. For a
                // text of 100 in a fixed field of 140 the strike is 108 wide and starts at (140 -
                // 100) / 2 - 4 = 16. With automatic width, or a text wider than its field, both
                // widths are equal and it starts at -4.
                const int labelWidth = label->isAutoWidth() ? *textWidth : label->getWidthField();
                const int width = std::max(labelWidth, *textWidth);
                strike->setWidth(*textWidth + 2 * strikeOverhang);
                strike->setAlpha(doneOpacity);
                strike->setPosition((width - *textWidth) / 2 - strikeOverhang, strike->getY());
            }
        }
        else if (strikeWidget)
            ORB_LOG_ERROR("widget '%s' inside goal %u button is not renderable", strikethroughId.text.c_str(), i);
        else
            ORB_LOG_ERROR("widget '%s' not found inside goal %u button", strikethroughId.text.c_str(), i);
        buttonStrikethroughs_.push_back(strike);

        std::vector<Gui::Widget*> fixed;
        if (Gui::collectWidgets(*button, fixedId, fixed) == 0)
            ORB_LOG_ERROR("no widgets with id '%s' found inside goal %u button", fixedId.text.c_str(), i);
        // A button may hold several widgets with this id; all of them show on the current goal's
        // button and are hidden on the others.
        for (Gui::Widget* widget : fixed)
            widget->setVisible(i == journal.getCurrentGoalIndex());
    }
}

// Both members are emptied first, so each early return leaves no page and no shown goal.
// shownGoal_ is set only together with a page, and loadCurrentResources relies on this to know
// whether there is a layout to load.
void JournalModeGoals::showGoalDetails(unsigned index)
{
    shownGoal_.reset();
    details_.reset();
    Gamecore::Journal& journal = getJournal();
    if (index >= journal.getCurrentChapterGoals().size())
        return;
    int mapId = 0;
    std::string name;
    journal.getCurrentChapterGoal(index, mapId, name);
    ORB_LOG_NOTICE("%s::showGoalDetails(): map '%s', marker '%s'", className().c_str(),
                   Gamecore::getMapNameById(Gamecore::MapId(mapId)), name.c_str());
    const Gamecore::MapMarkerConfig* marker = findListedMarker(mapId, name);
    if (!marker || !marker->zoom_)
        return;
    shownGoal_ = index;
    details_ = createPage("journal_goal_details", *marker->zoom_);
    // A marker that is no longer active is a finished goal, the same test that strikes out its
    // button.
    showCompleted(*details_, !journal.getMap(mapId).isMarkerActive(name));
}

void JournalModeGoals::refreshGoalButton(unsigned index)
{
    // The list may have shrunk since the buttons were filled.
    if (index >= buttonLabels_.size() || index >= getJournal().getCurrentChapterGoals().size())
        return;
    Gui::Label* label = buttonLabels_[index];
    Gui::RenderableWidget* strike = buttonStrikethroughs_[index];
    // Goals left out of the list have null in both places and are skipped before their map is
    // asked for anything.
    if (!label && !strike)
        return;
    float opacity = activeOpacity;
    // An empty hoveredGoal_ differs from every index, so without a hover the goal's state decides.
    // A finished goal under the pointer is drawn at full opacity and returns to doneOpacity in the
    // first update after the hover ends.
    if (hoveredGoal_ != index)
    {
        // Once a frame: the entry is read in place.
        const Gamecore::Journal::MapMarkerDef& goal = getJournal().getCurrentChapterGoals()[index];
        opacity = getJournal().getMap(goal.mapId_).isMarkerActive(goal.markerName_) ? activeOpacity : doneOpacity;
    }
    if (label)
        label->setAlpha(opacity);
    if (strike)
        strike->setAlpha(opacity);
}

void JournalModeGoals::forEachGui(const GuiVisitor& visitor)
{
    // The base comes first, so the details page is drawn over it.
    visitor(*guiBase_);
    if (details_)
        visitor(*details_);
}

void JournalModeGoals::refresh()
{
    refreshGoalsList();
    showGoalDetails(getJournal().getCurrentGoalIndex());
}

void JournalModeGoals::loadCurrentResources()
{
    if (!shownGoal_)
        return;
    int mapId = 0;
    std::string name;
    getJournal().getCurrentChapterGoal(*shownGoal_, mapId, name);
    if (const Gamecore::MapMarkerConfig* marker = findListedMarker(mapId, name); marker && marker->zoom_)
        loadLayoutResources(*marker->zoom_);
}

// Each goal's page is one click away, so all of them are loaded, the one now shown included. Goals
// without a marker entry or a zoom layout are passed over.
void JournalModeGoals::loadNeighbourResources()
{
    for (const Gamecore::Journal::MapMarkerDef& goal : getJournal().getCurrentChapterGoals())
        if (const Gamecore::MapMarkerConfig* marker = findListedMarker(goal.mapId_, goal.markerName_);
            marker && marker->zoom_)
            loadLayoutResources(*marker->zoom_);
}

// Refills the buttons only. The details page stays as it was built until refresh or
// showGoalDetails replaces it.
void JournalModeGoals::onMapChanged(Gamecore::Map&)
{
    refreshGoalsList();
}

void JournalModeGoals::updateImpl(float seconds)
{
    updateGui(guiBase_.get(), seconds);
    updateGui(details_.get(), seconds);
    // refreshGoalButton uses one index for both vectors but checks it against the labels alone, so
    // their sizes must agree.
    ORB_CHECK(buttonLabels_.size() == buttonStrikethroughs_.size());
    for (unsigned i = 0; i < buttonLabels_.size(); ++i)
        refreshGoalButton(i);
}
}
