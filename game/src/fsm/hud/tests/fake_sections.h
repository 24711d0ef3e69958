/*
 * Builds HUD sections from templates, so that the shared section, open and closed bases can be
 * driven without real widgets. A Section takes a HUD region of its own and supplies the hider,
 * while its Open and Closed children get their base from the Exclusive flag and their place as the
 * default from OpenFirst. Show<Name> takes a section from Closed to Open and Hide<Name> takes it
 * back. The overridden hooks note themselves on the way, so the list gives the order of the calls
 * across sections.
 */
#pragma once

#include "game/src/fsm/hud/section_base.h"
#include "game/src/fsm/hud/section_closed_base.h"
#include "game/src/fsm/hud/section_open_base.h"
#include "game/src/gamecore/reversible_animation.h"
#include "game/src/spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// Small HUD sections beside the real ones, in regions after theirs: each
// writes the framework's calls into one list as "<name> <hook>". A and B are
// exclusive (A opens with the HUD, B starts closed), C is independent and
// starts closed.
namespace FakeSections
{
constexpr float hiderLength = 1.0f;

std::vector<std::string>& hooks();
// The hooks noted for one section only.
std::vector<std::string> hooksOf(char name);
void note(char name, const std::string& what);

// Each letter makes an event type of its own, so Show<'B'> opens B and means nothing to C.
template <char Name>
struct Show : Fini::EventTyped<Show<Name>>
{
    explicit Show(bool immediate) : immediate(immediate) {}
    bool immediate;
};

template <char Name>
struct Hide : Fini::EventTyped<Hide<Name>>
{
    explicit Hide(bool immediate) : immediate(immediate) {}
    bool immediate;
};

// Shows nothing: only its position matters.
class PlainHider : public Gamecore::ReversibleAnimation
{
public:
    PlainHider() : ReversibleAnimation(hiderLength) {}

protected:
    void applyPosition() override {}
};

template <unsigned Region, char Name>
class Section
    : public Fini::Ex::DefaultState<FsmStates::Hud, Section<Region, Name>, Region, FsmStates::HudStates::SectionBase>
{
protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override
    {
        note(Name, "bound");
        // Hidden until an open state shows it, as a real section's look starts.
        auto hider = std::make_unique<PlainHider>();
        hider->play(true, true);
        return hider;
    }
    void onAnimate(bool show, bool immediate) override
    {
        // An immediate show of A reads "A animate show at once"; one that plays out reads "A
        // animate show".
        note(Name, std::string(show ? "animate show" : "animate hide") + (immediate ? " at once" : ""));
    }
    void onShowStarted() override { note(Name, "show started"); }
    void onHideStarted() override { note(Name, "hide started"); }
    void onShown() override { note(Name, "shown"); }
    void onHidden() override { note(Name, "hidden"); }
};

// Declared ahead because the two states name each other: Open transits to Closed and Closed to
// Open.
template <class Owner, char Name, bool Exclusive, bool OpenFirst>
class Closed;

template <class Owner, char Name, bool Exclusive, bool OpenFirst>
class Open;

// The exclusive base adds the reaction to HideAllExclusiveSections; with the plain one a section
// stays open when another opens.
template <class Owner, char Name, bool Exclusive, bool OpenFirst>
using OpenBase = std::conditional_t<
    Exclusive,
    FsmStates::HudStates::ExclusiveSectionOpenBase<Hide<Name>, Open<Owner, Name, Exclusive, OpenFirst>,
                                                   Closed<Owner, Name, Exclusive, OpenFirst>, Owner>,
    FsmStates::HudStates::SectionOpenBase<Hide<Name>, Open<Owner, Name, Exclusive, OpenFirst>,
                                          Closed<Owner, Name, Exclusive, OpenFirst>, Owner>>;

template <class Owner, char Name, bool Exclusive, bool OpenFirst>
using ClosedBase = std::conditional_t<
    Exclusive, FsmStates::HudStates::ExclusiveSectionClosedBase<Show<Name>, Open<Owner, Name, Exclusive, OpenFirst>>,
    FsmStates::HudStates::IndependentSectionClosedBase<Show<Name>, Open<Owner, Name, Exclusive, OpenFirst>>>;

// Closed passes the negated OpenFirst, so exactly one of the pair is the section's default: true
// makes it OpenA for A, false makes it ClosedB for B.
template <class Owner, char Name, bool Exclusive, bool OpenFirst>
class Open : public Fini::Ex::StateImpl<Owner, Open<Owner, Name, Exclusive, OpenFirst>, 0, OpenFirst,
                                        OpenBase<Owner, Name, Exclusive, OpenFirst>>
{
public:
    // What shouldShow answers.
    static bool& showAnswer()
    {
        // Each instantiation has its own answer, so A can refuse while B still shows. It is asked
        // at the first show and at ShowAllOpenSections, and a changed answer lasts into later
        // tests unless it is set back.
        static bool answer = true;
        return answer;
    }

protected:
    void onOpened() override { note(Name, "opened"); }
    bool shouldShow() override { return showAnswer(); }
    void onClose() override { note(Name, "close"); }
};

template <class Owner, char Name, bool Exclusive, bool OpenFirst>
class Closed : public Fini::Ex::StateImpl<Owner, Closed<Owner, Name, Exclusive, OpenFirst>, 0, !OpenFirst,
                                          ClosedBase<Owner, Name, Exclusive, OpenFirst>>
{
};

using SectionA = Section<FsmStates::HudBase::regionCount, 'A'>;
using SectionB = Section<FsmStates::HudBase::regionCount + 1, 'B'>;
using SectionC = Section<FsmStates::HudBase::regionCount + 2, 'C'>;
using OpenA = Open<SectionA, 'A', true, true>;
using ClosedA = Closed<SectionA, 'A', true, true>;
using OpenB = Open<SectionB, 'B', true, false>;
using ClosedB = Closed<SectionB, 'B', true, false>;
using OpenC = Open<SectionC, 'C', false, false>;
using ClosedC = Closed<SectionC, 'C', false, false>;
}
