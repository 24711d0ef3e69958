#pragma once

#include "game/src/fsm/fsm_events.h"

#include "game/src/gamecore/explore_object_handle.h"

#include "fini/event.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class FsmTransiter;
namespace Fini
{
class StateBase;
}
namespace Gamecore
{
class Section;
namespace Sections
{
class ExploreObject;
}
}

// The events of the location state and its regions.
namespace LocationEvents
{
struct GotoSection : Fini::EventTyped<GotoSection>
{
    GotoSection(std::string section, bool noScripts, bool immediate)
        : section(std::move(section)), noScripts(noScripts), immediate(immediate)
    {
    }
    std::string section;
    // The section's enter and exit scripts are left out.
    bool noScripts;
    // Without the transit animation.
    bool immediate;
};

struct GotoLocation : Fini::EventTyped<GotoLocation>
{
    GotoLocation(std::string location, bool crossfade, bool immediate)
        : location(std::move(location)), crossfade(crossfade), immediate(immediate)
    {
    }
    std::string location;
    bool crossfade;
    // Without a crossfade: change at once instead of after the fade-out.
    bool immediate;
};

// Back to the location's main section.
struct ExitCurrentSection : Fini::EventTyped<ExitCurrentSection>
{
};

// Asks the transit region to animate a section change.
struct Transit : Fini::EventTyped<Transit>
{
    Transit(Gamecore::Section* from, Gamecore::Section* to, std::optional<std::string> onEnterScript,
            std::shared_ptr<FsmTransiter> transiter, Fini::StateBase* requester)
        : from(from), to(to), onEnterScript(std::move(onEnterScript)), transiter(std::move(transiter)),
          requester(requester)
    {
    }
    // None when no section was shown.
    Gamecore::Section* from;
    Gamecore::Section* to;
    std::optional<std::string> onEnterScript;
    std::shared_ptr<FsmTransiter> transiter;
    // The region-1 state that asked; it performs the transiter.
    Fini::StateBase* requester;
};

// The transit animation ended: the target state performs the transiter.
struct ApplyTransit : Fini::EventTyped<ApplyTransit>
{
    ApplyTransit(std::shared_ptr<FsmTransiter> transiter, Fini::StateBase* target)
        : transiter(std::move(transiter)), target(target)
    {
    }
    std::shared_ptr<FsmTransiter> transiter;
    Fini::StateBase* target;
};

struct ActivateSection : Fini::EventTyped<ActivateSection>
{
    explicit ActivateSection(Gamecore::Section* section) : section(section) {}
    Gamecore::Section* section;
};

struct NotifyBeforeGotoSection : Fini::EventTyped<NotifyBeforeGotoSection>
{
};

// Processed at once: the section state shown runs its exit hook.
struct BeforeExitSection : Fini::EventTyped<BeforeExitSection>
{
};

struct SetInsetInputEnabled : Fini::EventTyped<SetInsetInputEnabled>
{
    explicit SetInsetInputEnabled(bool enabled) : enabled(enabled) {}
    bool enabled;
};

struct CreateInsetFrame : Fini::EventTyped<CreateInsetFrame>
{
    CreateInsetFrame(std::string guiPath, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : guiPath(std::move(guiPath)), left(left), top(top), right(right), bottom(bottom)
    {
    }
    std::string guiPath;
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct DestroyInsetFrame : Fini::EventTyped<DestroyInsetFrame>
{
};

struct RenderInsetFrame : Fini::EventTyped<RenderInsetFrame>
{
};

struct InsetIn : Fini::EventTyped<InsetIn>
{
    explicit InsetIn(std::optional<std::string> insetBackScenePath = std::nullopt)
        : insetBackScenePath(std::move(insetBackScenePath))
    {
    }
    // None: the common inset back scene.
    std::optional<std::string> insetBackScenePath;
};

struct InsetOut : Fini::EventTyped<InsetOut>
{
};

struct InsetInFinished : Fini::EventTyped<InsetInFinished>
{
};

struct InsetOutFinished : Fini::EventTyped<InsetOutFinished>
{
};

struct RenderMainExplore : Fini::EventTyped<RenderMainExplore>
{
};

struct RenderFrontExplore : Fini::EventTyped<RenderFrontExplore>
{
};

// Processed at once: the render region draws the location into the current
// crossfade target.
struct RenderToTexture : Fini::EventTyped<RenderToTexture>
{
};

struct RestartCrossfade : Fini::EventTyped<RestartCrossfade>
{
};

struct FadeIn : Fini::EventTyped<FadeIn>
{
    FadeIn(std::optional<float> duration = std::nullopt, std::optional<std::string> texture = std::nullopt,
           std::optional<std::string> material = std::nullopt)
        : duration(duration), texture(std::move(texture)), material(std::move(material))
    {
    }
    // Seconds; none takes the configuration's.
    std::optional<float> duration;
    std::optional<std::string> texture;
    std::optional<std::string> material;
};

struct FadeOut : Fini::EventTyped<FadeOut>
{
    FadeOut(std::optional<float> duration = std::nullopt, std::optional<std::string> texture = std::nullopt,
            std::optional<std::string> material = std::nullopt)
        : duration(duration), texture(std::move(texture)), material(std::move(material))
    {
    }
    std::optional<float> duration;
    std::optional<std::string> texture;
    std::optional<std::string> material;
};

struct FadeInFinished : Fini::EventTyped<FadeInFinished>
{
};

struct FadeOutFinished : Fini::EventTyped<FadeOutFinished>
{
};

// What a screen effect is set up with; each effect derives its own.
class ScreenEffectParameters
{
public:
    virtual ~ScreenEffectParameters() = default;
};

struct SwitchScreenEffect : Fini::EventTyped<SwitchScreenEffect>
{
    explicit SwitchScreenEffect(int effectType, std::shared_ptr<const ScreenEffectParameters> parameters = {})
        : effectType(effectType), parameters(std::move(parameters))
    {
    }
    int effectType;
    // Shared read-only by every copy of the event.
    std::shared_ptr<const ScreenEffectParameters> parameters;
};

// Mouse input in the current section's coordinates.
struct MouseEvent : Fini::EventTyped<MouseEvent>
{
    MouseEvent(int kind, int x, int y, int extra) : kind(kind), x(x), y(y), extra(extra) {}
    // FsmEvents::MouseEvent::Kind; hover arrives as move.
    int kind;
    int x;
    int y;
    int extra;
};

// Processed at once; the state that wants a cursor writes its name.
struct UpdateCursor : Fini::EventTyped<UpdateCursor>
{
    UpdateCursor(int x, int y, std::optional<CrcString>* cursor) : x(x), y(y), cursor(cursor) {}
    int x;
    int y;
    std::optional<CrcString>* cursor;
};

struct UpdateCursorTooltip : Fini::EventTyped<UpdateCursorTooltip>
{
    UpdateCursorTooltip(int x, int y, std::optional<CrcString>* tooltip, std::string* text)
        : x(x), y(y), tooltip(tooltip), text(text)
    {
    }
    int x;
    int y;
    std::optional<CrcString>* tooltip;
    std::string* text;
};

// Processed at once; a child accepts the drag through the source's flag.
struct DragAndDrop : Fini::EventTyped<DragAndDrop>
{
    DragAndDrop(int x, int y, const FsmEvents::DragAndDrop* source) : x(x), y(y), source(source) {}
    int x;
    int y;
    const FsmEvents::DragAndDrop* source;
};

// Processed at once: the explore state writes the object under the cursor.
struct GetHoverExploreObject : Fini::EventTyped<GetHoverExploreObject>
{
    explicit GetHoverExploreObject(Gamecore::Sections::ExploreObject** object) : object(object) {}
    Gamecore::Sections::ExploreObject** object;
};

struct LockControls : Fini::EventTyped<LockControls>
{
    explicit LockControls(bool lock) : lock(lock) {}
    bool lock;
};

struct StartHobRound : Fini::EventTyped<StartHobRound>
{
    StartHobRound(std::string section, std::string roundId, int stage,
                  std::optional<Gamecore::Sections::ExploreObjectHandle> caller)
        : section(std::move(section)), roundId(std::move(roundId)), stage(stage), caller(std::move(caller))
    {
    }
    std::string section;
    std::string roundId;
    int stage;
    // The calling object names the location; none means the current one.
    std::optional<Gamecore::Sections::ExploreObjectHandle> caller;
};

struct NotifyHobObjectClicked : Fini::EventTyped<NotifyHobObjectClicked>
{
};

struct NotifyHobObjectFound : Fini::EventTyped<NotifyHobObjectFound>
{
    explicit NotifyHobObjectFound(Gamecore::Sections::ExploreObjectHandle object) : object(std::move(object)) {}
    Gamecore::Sections::ExploreObjectHandle object;
};

struct RefreshHudExclusiveSection : Fini::EventTyped<RefreshHudExclusiveSection>
{
    explicit RefreshHudExclusiveSection(float delay) : delay(delay) {}
    // Seconds; 0 or less refreshes at once.
    float delay;
};
}

namespace LocationBubbleEvents
{
struct ForceHideAllBubbles : Fini::EventTyped<ForceHideAllBubbles>
{
};

// A text floating in the location; what is not given comes from the
// configuration.
struct ShowFreeReactiveText : Fini::EventTyped<ShowFreeReactiveText>
{
    ShowFreeReactiveText(CrcString textId, std::optional<float> hideDelay, std::optional<std::string> font,
                         std::optional<Vector3> position)
        : textId(std::move(textId)), hideDelay(hideDelay), font(std::move(font)), position(position)
    {
    }
    CrcString textId;
    std::optional<float> hideDelay; // seconds fully shown before it fades
    std::optional<std::string> font;
    std::optional<Vector3> position;
};

// A text shown beside the cursor.
struct ShowMouseReactiveText : Fini::EventTyped<ShowMouseReactiveText>
{
    explicit ShowMouseReactiveText(CrcString textId) : textId(std::move(textId)) {}
    CrcString textId;
};

// The newest floating text with that text goes at once.
struct HideFreeReactiveText : Fini::EventTyped<HideFreeReactiveText>
{
    explicit HideFreeReactiveText(CrcString textId) : textId(std::move(textId)) {}
    CrcString textId;
};

// Processed at once. Every state showing a reactive text sets visible; the
// cursor's reactive tooltip also tells whether its text is non-repeatable.
struct IsReactiveTextVisible : Fini::EventTyped<IsReactiveTextVisible>
{
    IsReactiveTextVisible(bool* visible, bool* nonRepeatable) : visible(visible), nonRepeatable(nonRepeatable) {}
    bool* visible;
    bool* nonRepeatable;
};

// A goal's name for the new-goal banner; goals wait their turn.
struct ShowNewGoalNotification : Fini::EventTyped<ShowNewGoalNotification>
{
    explicit ShowNewGoalNotification(CrcString textId) : textId(std::move(textId)) {}
    CrcString textId;
};

// The new-goal banner starts hiding the goal it shows, unless it already does.
struct HideCurrentNewGoalNotification : Fini::EventTyped<HideCurrentNewGoalNotification>
{
};
}

namespace ExploreEvents
{
// The explore play of the current section starts again.
struct Reset : Fini::EventTyped<Reset>
{
};
}
