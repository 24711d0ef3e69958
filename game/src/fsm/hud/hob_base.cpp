/*
 * Shows the objects to be found in the current explore section, as text labels in columns of three
 * or as one row of images. ResetHob destroys the old entries and builds one for each target of the
 * section's link; UpdateHob refreshes their content and picks which of an entry's three widgets is
 * visible. NotifyHobHintUsed starts a colour flash on a text entry, which update carries on. The
 * entries depend on initGuiImpl having found its widgets: without them guiValid_ is false and no
 * entry is built.
 */
#include "game/src/fsm/hud/hob_base.h"

#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_hob_link_group.h"
#include "game/src/gamecore/explore_hob_link_object.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/reversible_widget_movement_damped.h"
#include "game/src/localization/string_base.h"

#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/reaction.h"
#include "fini/state_cast.h"
#include "engine/internals/logger/logger.h"
#include <tinyxml.h>
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>

#include <array>
#include <typeinfo>

namespace FsmStates::HudStates
{
namespace
{
using HobTemplateItems = std::array<const char*, 3>; // active, inactive, overlapped
// The order matters: addTarget assigns items 0, 1 and 2 to active_, inactive_ and overlapped_.
constexpr HobTemplateItems hobLabelItems{"target_label_active", "target_label_inactive", "target_label_overlapped"};
constexpr HobTemplateItems hobImageItems{"target_image_active", "target_image_inactive", "target_image_overlapped"};

// Deletes the entry's widgets made so far unless the entry is kept.
struct HobEntryGuard
{
    Gui::GuiManager& gui;
    std::array<Gui::RenderableWidget*, 3> widgets{};
    bool kept = false;

    ~HobEntryGuard()
    {
        if (kept)
            return;
        for (Gui::RenderableWidget* widget : widgets)
        {
            if (!widget)
                continue;
            // A widget already in a container is destroyed through it, so the container keeps no
            // pointer to a dead child. One not yet added has no other owner and is deleted
            // directly.
            if (Gui::Widget* parent = widget->getParent())
                parent->destroyChild(widget);
            else
                delete widget;
        }
    }
};

// Loads the widget from one item of the list's template file.
void configureFromHobTemplate(Gui::Widget& widget, const char* item)
{
    // An element made in memory, with the file path, "#" and the item name as its template
    // attribute, lets the ordinary widget loading do the work.
    TiXmlElement element("entry");
    element.SetAttribute("template", (std::string(HobBase::templatePath) + "#" + item).c_str());
    widget.load(element, HobBase::templatePath);
}

void setHobLabelColor(Gui::RenderableWidget* widget, std::uint32_t colour)
{
    // The cast gives null for a null widget and for one that isn't a label, and both are skipped.
    // The colour is set only when it differs, since update calls this for two labels of an entry
    // at every step.
    auto* label = dynamic_cast<Gui::Label*>(widget);
    if (label && label->getColor() != colour)
        label->setColor(colour);
}
}

HobBase::HobBase() : settings_(Fini::requireAncestor<HudBase>(*this).getRoot().getConfig().hud_) {}

void HobBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<HobBase, HudEvents::ResetHob, HudEvents::UpdateHob, HudEvents::SetHobPenaltyVisible,
                       HudEvents::NotifyHobHintUsed>(desc);
}

std::unique_ptr<Gamecore::ReversibleAnimation> HobBase::initGuiImpl()
{
    LoggerPrefix prefix("%s::initGuiImpl()", className().c_str());
    guiValid_ = true;
    panel_ = labels_ = images_ = penalty_ = nullptr;
    targets_.clear();
    // A failed lookup doesn't stop the others, so the log names each missing widget, while a
    // single one is enough to clear guiValid_.
    const auto bind = [&](Gui::Widget*& widget, const char* name) {
        widget = findWidget(name);
        if (widget)
            return;
        ORB_LOG_ERROR("Can't find widget '%s'", name);
        guiValid_ = false;
    };
    bind(panel_, panelName);
    bind(labels_, labelsName);
    bind(images_, imagesName);
    bind(penalty_, penaltyName);
    return createHider();
}

std::unique_ptr<Gamecore::ReversibleAnimation> HobBase::createHider()
{
    // Needs panel_ already bound, which is why initGuiImpl calls this last.
    if (!panel_)
        return nullptr;
    const FsmConfigValues::Spring& spring = settings_.hobPanel;
    const Vector3 slide(0.0f, settings_.hobPanelY.hidden - settings_.hobPanelY.visible, 0.0f);
    return std::make_unique<Gamecore::ReversibleWidgetMovementDamped>(slide, panel_, spring.stiffness, spring.damping,
                                                                      spring.mass, spring.eps, spring.timeMul, true);
}

Fini::Result HobBase::react(const HudEvents::ResetHob&)
{
    // Has to come before initContent, which only empties the vector: the old widgets would stay in
    // their containers with no entry pointing to them.
    clearTargets();
    initContent();
    return Fini::Result::handled();
}

Fini::Result HobBase::react(const HudEvents::UpdateHob&)
{
    updateTargets();
    return Fini::Result::handled();
}

Fini::Result HobBase::react(const HudEvents::SetHobPenaltyVisible& event)
{
    // Tested by itself and not through guiValid_, so this widget still works when another one is
    // missing.
    if (penalty_)
        penalty_->setVisible(event.visible);
    return Fini::Result::handled();
}

Fini::Result HobBase::react(const HudEvents::NotifyHobHintUsed& event)
{
    // Image entries have no label colour to flash, so the event is taken without effect.
    if (listType_ != TextList)
        return Fini::Result::handled();
    for (Target& target : targets_)
    {
        if (!target.object_)
        {
            ORB_CHECK(target.object_);
            continue;
        }
        // Both the group and the item id must match, and the first such entry ends the search.
        if (target.object_->getGroup().getId() == event.group && target.object_->getId() == event.item)
        {
            // The flash is a spring position between 0, the label's own colour, and 1, the flash
            // colour. A hint for an entry that is already flashing aims at 1 again and restarts
            // the delay.
            target.flash_.setTarget(1.0f);
            target.restoreTime_ = settings_.hintsColorFlashRestoreDelay;
            break;
        }
    }
    return Fini::Result::handled();
}

void HobBase::update(float dt)
{
    if (listType_ != TextList)
        return;
    const FsmConfigValues::Spring& spring = settings_.hintsColorFlash;
    const Vector4 flashColour = Vector4::fromArgb(settings_.hintsItemLabelColor);
    for (Target& target : targets_)
    {
        // The delay counts down only once the spring rests at its raised target, so the full
        // colour is held that long. With a delay of 2 and steps of 0.5, the fourth step at rest
        // sends the target back to 0.
        if (target.flash_.getTarget() != 0.0f && target.flash_.isResting(spring.eps))
        {
            target.restoreTime_ -= dt;
            if (target.restoreTime_ <= 0.0f)
                target.flash_.setTarget(0.0f);
        }
        // The multiplier speeds up the spring alone; the delay above runs on plain dt.
        target.flash_.update(dt * spring.timeMul);
        const float position = target.flash_.getPosition();
        // A position of 0.5 gives the colour halfway between the two. The inactive label is left
        // out, as it stands for an entry with nothing left to find.
        setHobLabelColor(target.active_, Vector4::lerp(target.activeColor_, flashColour, position).toArgb());
        setHobLabelColor(target.overlapped_, Vector4::lerp(target.overlappedColor_, flashColour, position).toArgb());
    }
}

void HobBase::onHideStarted()
{
    setEntriesVisible(false);
}

void HobBase::onShown()
{
    setEntriesVisible(true);
}

void HobBase::setEntriesVisible(bool visible)
{
    if (!guiValid_)
        return;
    // Only the containers are switched, so each entry keeps the choice of visible widget made by
    // updateTargets.
    labels_->setVisible(visible);
    images_->setVisible(visible);
}

void HobBase::clearTargets()
{
    if (!guiValid_)
        return;
    panel_->setVisible(false);
    // Widgets are destroyed through the container that holds them. The entries are cleared
    // afterwards, as their pointers are then no longer valid.
    for (Target& target : targets_)
        for (Gui::RenderableWidget* widget : {target.active_, target.inactive_, target.overlapped_})
            if (widget && widget->getParent())
                widget->getParent()->destroyChild(widget);
    targets_.clear();
}

void HobBase::initContent()
{
    LoggerPrefix prefix("%s::initContent()", className().c_str());
    if (!guiValid_)
    {
        ORB_LOG_ERROR("the list's widgets are missing");
        return;
    }
    panel_->setVisible(true);
    targets_.clear();
    Gamecore::Sections::Explore* section = findExploreSection();
    Gamecore::Sections::ExploreHobLink* link = section ? section->getHobLink() : nullptr;
    // Without an explore section, a link or a current stage the panel stays visible with an empty
    // list.
    if (link && link->getCurrentStage())
    {
        // Set before the loop because addTarget chooses the widget class, the container and the
        // number of rows by it.
        listType_ = link->isImageMode() ? ImageList : TextList;
        for (Gamecore::Sections::ExploreHobLinkObject* object : link->getTargets())
        {
            // A damaged template costs its entry, not the game.
            const char* item = "";
            // The message can name the template item being loaded because addTarget writes it to
            // item through a reference before each load.
            const auto leaveOut = [&](const auto& error) {
                ORB_LOG_ERROR("\"%s\", item \"%s\": %s caught, entry \"%s\" left out", templatePath, item,
                              boost::core::demangle(typeid(error).name()).c_str(), object->getId().c_str());
            };
            try
            {
                addTarget(*object, item);
            }
            catch (const Gui::Exception& error)
            {
                leaveOut(error);
            }
            catch (const TiXmlExt::Exception& error)
            {
                leaveOut(error);
            }
        }
    }
    // New widgets carry only what their template gave them; this adds the text or picture and
    // hides two of the three.
    updateTargets();
}

void HobBase::addTarget(Gamecore::Sections::ExploreHobLinkObject& object, const char*& item)
{
    // Labels fill a column of three before starting the next: with four entries present, the fifth
    // gets column 1 and row 1. The fifth image gets column 4 and row 0. An entry left out leaves
    // no gap, as only finished entries are counted.
    const int rows = listType_ == TextList ? 3 : 1;
    const int count = static_cast<int>(targets_.size());
    const int column = count / rows;
    const int row = count % rows;

    Target target;
    target.object_ = &object;
    HobEntryGuard guard{getGui()};
    Gui::Widget* container = nullptr;
    if (listType_ == TextList)
    {
        container = labels_;
        for (std::size_t i = 0; i < hobLabelItems.size(); ++i)
        {
            item = hobLabelItems[i];
            // Handed to the guard before loading, because loading may throw. If the second
            // template fails, the guard deletes both the first label and the second.
            guard.widgets[i] = new Gui::Label(getGui(), std::nullopt);
            configureFromHobTemplate(*guard.widgets[i], item);
        }
    }
    else if (listType_ == ImageList)
    {
        container = images_;
        for (std::size_t i = 0; i < hobImageItems.size(); ++i)
        {
            item = hobImageItems[i];
            guard.widgets[i] = new Gui::Image(getGui(), std::nullopt);
            configureFromHobTemplate(*guard.widgets[i], item);
        }
    }
    else
    {
        ORB_CHECK(!"noentry");
        return;
    }
    target.active_ = guard.widgets[0];
    target.inactive_ = guard.widgets[1];
    target.overlapped_ = guard.widgets[2];
    if (listType_ == TextList)
    {
        // The template's colours are kept here because update overwrites those of the labels and
        // needs the originals to blend from and return to.
        target.activeColor_ = Vector4::fromArgb(static_cast<Gui::Label*>(target.active_)->getColor());
        target.overlappedColor_ = Vector4::fromArgb(static_cast<Gui::Label*>(target.overlapped_)->getColor());
        const FsmConfigValues::Spring& spring = settings_.hintsColorFlash;
        target.flash_.setSpring(spring.stiffness, spring.damping, spring.mass);
        target.flash_.reset(0.0f, 0.0f);
    }
    for (Gui::RenderableWidget* widget : guard.widgets)
    {
        container->addChild(widget);
        // The container's size serves as the size of one cell: with a container of 200 by 30,
        // column 1 and row 2 land at (200, 60).
        widget->setPosition(container->getWidth() * column, container->getHeight() * row, 0.0f);
    }
    // All three widgets now have a parent, and destroying them passes from the guard to
    // clearTargets.
    guard.kept = true;
    targets_.push_back(target);
}

void HobBase::updateTargets()
{
    for (Target& target : targets_)
    {
        ORB_CHECK(target.active_);
        ORB_CHECK(target.inactive_);
        ORB_CHECK(target.overlapped_);
        if (!target.object_ || !target.active_ || !target.inactive_ || !target.overlapped_)
            continue;
        const unsigned left = target.object_->countUnfoundTargets();
        const std::string& displayId = target.object_->getDisplayName();
        if (listType_ == ImageList)
        {
            // Loads a picture only when the display name differs from the one last shown, so
            // repeated updates don't load it again.
            if (target.shownTexture_ != displayId)
            {
                // The list outlives the section's view.
                const auto texture =
                    loadAtOnce([&] { return TextureMan::instance()->loadResource(displayId)->createInst(); });
                for (Gui::RenderableWidget* widget : {target.active_, target.inactive_, target.overlapped_})
                    widget->setTexture(texture.get());
                target.shownTexture_ = displayId;
            }
        }
        else if (listType_ == TextList)
        {
            std::string text = StringBase::instance()->getString(CrcString(displayId));
            // The number appears from two upward: three left of "Key" reads "Key (3)", a single
            // one just "Key".
            if (left >= 2)
                text += " (" + std::to_string(left) + ")";
            const std::wstring wide(text.begin(), text.end());
            for (Gui::RenderableWidget* widget : {target.active_, target.inactive_, target.overlapped_})
                static_cast<Gui::Label*>(widget)->setText(wide);
        }
        else
            ORB_CHECK(!"noentry");
        // Hides all three, then shows exactly one. Nothing left to find wins over being
        // overlapped, so a finished entry shows as inactive even when its object is covered.
        target.active_->setVisible(false);
        target.inactive_->setVisible(false);
        target.overlapped_->setVisible(false);
        if (left == 0)
            target.inactive_->setVisible(true);
        else if (target.object_->isOverlapped())
            target.overlapped_->setVisible(true);
        else
            target.active_->setVisible(true);
    }
}

Gamecore::Sections::Explore* HobBase::findExploreSection() const
{
    Gamecore::Model& model = Fini::requireAncestor<HudBase>(*this).getModel();
    Gamecore::LocationBase* location = model.findLocation(model.getCurrentLocationName());
    if (!location)
        return nullptr;
    Gamecore::Section* section = nullptr;
    if (const std::optional<std::string>& name = model.getCurrentSectionName())
        section = location->getSection(*name);
    // Reached with null when the model names no section or the location doesn't have the named
    // one; the main section then stands in.
    if (!section)
        section = location->getMainSection();
    // Gives null for a missing section and for one of another type, which initContent treats as
    // nothing to list.
    return dynamic_cast<Gamecore::Sections::Explore*>(section);
}
}
