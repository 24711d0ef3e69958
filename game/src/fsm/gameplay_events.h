#pragma once

#include "engine/internals/math/vector3.h"
#include "fini/event.h"

#include <optional>
#include <string>
#include <utility>

namespace Gamecore
{
class Section;
}

// Events of the gameplay screen. The Query events are processed at once by
// the gameplay state's queries: a state that handles one before the gameplay
// state does refuses what is asked.
namespace GameplayEvents
{
// Where an added item came from; decides where its flight starts.
enum class ItemSource : int
{
    None = 0,
    MessageBox = 1,
    Mouse = 2,
};

struct AddInventoryItem : Fini::EventTyped<AddInventoryItem>
{
    explicit AddInventoryItem(std::string itemName, std::optional<std::string> itemNameToReplace = std::nullopt,
                              ItemSource source = ItemSource::None,
                              std::optional<std::string> flyReaction = std::nullopt)
        : itemName(std::move(itemName)), itemNameToReplace(std::move(itemNameToReplace)), source(source),
          flyReaction(std::move(flyReaction))
    {
    }
    std::string itemName;
    std::optional<std::string> itemNameToReplace;
    ItemSource source;
    // A script run when the item's flight ends.
    std::optional<std::string> flyReaction;
};

// Takes the item's whole slot out of the inventory.
struct RemoveInventoryItem : Fini::EventTyped<RemoveInventoryItem>
{
    explicit RemoveInventoryItem(std::string itemName) : itemName(std::move(itemName)) {}
    std::string itemName;
    bool removeAll = true;
};

// Puts the item at the cursor, flying from startPos when given.
struct PickInventoryItem : Fini::EventTyped<PickInventoryItem>
{
    explicit PickInventoryItem(std::string itemName, std::optional<Vector3> startPos = std::nullopt)
        : itemName(std::move(itemName)), startPos(startPos)
    {
    }
    std::string itemName;
    std::optional<Vector3> startPos;
};

// Drops the item held at the cursor: at once when immediate, else it flies
// back into the inventory.
struct DropInventoryItem : Fini::EventTyped<DropInventoryItem>
{
    explicit DropInventoryItem(bool immediate) : immediate(immediate) {}
    bool immediate;
};

struct QueryExitCurrentSection : Fini::EventTyped<QueryExitCurrentSection>
{
};

struct QueryOpenInventory : Fini::EventTyped<QueryOpenInventory>
{
};

struct QueryIncrementSkipPuzzleProgress : Fini::EventTyped<QueryIncrementSkipPuzzleProgress>
{
};

struct QueryPuzzleSkipOrHint : Fini::EventTyped<QueryPuzzleSkipOrHint>
{
};

struct NotifySectionChanging : Fini::EventTyped<NotifySectionChanging>
{
};

struct NotifyLocationChanged : Fini::EventTyped<NotifyLocationChanged>
{
};

// Sets the HUD's sections up for the section entered; none means the current one.
struct InitHudSectionStates : Fini::EventTyped<InitHudSectionStates>
{
    explicit InitHudSectionStates(Gamecore::Section* section = nullptr) : section(section) {}
    Gamecore::Section* section;
};

struct RefreshTutorial : Fini::EventTyped<RefreshTutorial>
{
};

struct ForceCloseTutorial : Fini::EventTyped<ForceCloseTutorial>
{
};

struct OpenJournal : Fini::EventTyped<OpenJournal>
{
};

struct CloseJournal : Fini::EventTyped<CloseJournal>
{
};

struct FadeIn : Fini::EventTyped<FadeIn>
{
    explicit FadeIn(std::optional<float> duration = std::nullopt, std::optional<std::string> texture = std::nullopt,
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
    explicit FadeOut(std::optional<float> duration = std::nullopt, std::optional<std::string> texture = std::nullopt,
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

// Takes any gameplay fade off the screen at once.
struct ForceRemoveFade : Fini::EventTyped<ForceRemoveFade>
{
};

struct NonPickableInventoryItemClick : Fini::EventTyped<NonPickableInventoryItemClick>
{
    explicit NonPickableInventoryItemClick(std::string itemName) : itemName(std::move(itemName)) {}
    std::string itemName;
};

// The cursor entered an inventory slot; its rectangle is in layout coordinates.
struct MouseEnterInventoryItem : Fini::EventTyped<MouseEnterInventoryItem>
{
    MouseEnterInventoryItem(std::string itemName, int x, int y, int width, int height)
        : itemName(std::move(itemName)), x(x), y(y), width(width), height(height)
    {
    }
    std::string itemName;
    int x;
    int y;
    int width;
    int height;
};

struct MouseLeaveInventoryItem : Fini::EventTyped<MouseLeaveInventoryItem>
{
};
}
