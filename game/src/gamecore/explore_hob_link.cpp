/*
 * Runs a hidden-object scene inside an explore section: XML target groups become explore objects
 * of the section, and rounds made of stages decide which of them are to be found. Reading the
 * targets fills the groups once; starting a stage then looks up the round in a kept copy of its
 * XML, chooses and activates targets, and publishes a stage description. Whether a stage is
 * running is judged by that description being present, so it is cleared first and set last. When
 * all targets are found the next stage is set up, and running past the last one ends the round.
 * Progress is saved by ids and resolved against groups already read.
 */
#include "game/src/gamecore/explore_hob_link.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link_group.h"
#include "game/src/gamecore/explore_hob_link_object.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/explore_object_state_hob_empty_initer.h"
#include "game/src/gamecore/explore_object_state_hob_valid_initer.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/script_context.h"
#include "game/src/gamecore/script_reference.h"
#include "game/src/gamecore/transfer_hob_disappear.h"
#include "game/src/helpers/scene_loader.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <typeinfo>

namespace Gamecore::Sections
{
namespace
{
// Shared by all objects made in createHobObject, so their behaviour differs only by state and by
// the ids in their names.
constexpr const char* hobScript = "/script_templates/default_explore_hob.lua";
// Inverting the two flags leaves every other dependency bit set, so a stage script is scanned for
// all kinds except sections and locations.
constexpr unsigned stageScriptDependencies = ~unsigned(ScriptContext::DT_Section | ScriptContext::DT_Location);
}

ExploreHobLink::RoundStageDesc::RoundStageDesc() = default;

// Reading and writing share this one sequence, so changing its order or adding a field changes the
// save format. The cursor and the first-enter script stay out of the record.
void ExploreHobLink::RoundStageDesc::serialize(SerializeArchive& arc)
{
    arc % roundId % stageIndex;
    serializeOptional(arc, finishScript);
    serializePlainContainer(arc, pieceNames);
}

// Copy-constructing the element clones its whole subtree, so rounds can be looked up long after
// the caller's XML document is gone.
ExploreHobLink::ExploreHobLink(Explore& section, bool imageMode, const TiXmlElement& rounds)
    : section_(section), imageMode_(imageMode), rounds_(std::make_unique<TiXmlElement>(rounds))
{
}

ExploreHobLink::~ExploreHobLink() = default;

// Scans the first-enter and finish scripts of all stages in all rounds, not just one round, and
// hands what they depend on to the section's resource pack. References resolve against the
// section's file, as in resolveScript, so both arrive at the same script. A script whose full
// source can't be prepared is passed over.
void ExploreHobLink::addStageScriptDependencies(Explore& section, const TiXmlElement& hob)
{
    const TiXmlElement* rounds = hob.FirstChildElement("rounds");
    if (!rounds)
        return;
    ScriptContext& context = section.getLocation().getModel().getScriptContext();
    for (const TiXmlElement* round = rounds->FirstChildElement("round"); round;
         round = round->NextSiblingElement("round"))
        for (const TiXmlElement* stage = round->FirstChildElement("stage"); stage;
             stage = stage->NextSiblingElement("stage"))
            for (const char* tag : {"script_first_enter", "script_finish"})
            {
                const TiXmlElement* script = stage->FirstChildElement(tag);
                if (!script)
                    continue;
                const std::string reference =
                    makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(script, "src"), section.getFile());
                std::string source;
                if (context.prepareFullScriptSource(reference, source))
                    context.parseScriptForDependencies(source, ScriptReference::split(reference).file, nullptr,
                                                       section.getResourcePack(), stageScriptDependencies);
            }
}

// Reads the optional linked scenes, then the groups with their targets. The groups must exist
// before a round is started or a save is loaded, because both find targets through them by id.
void ExploreHobLink::readTargetsFromXml(const TiXmlElement& hob)
{
    const std::string gameFolder = section_.getLocation().getModel().getRootPath() + "/";
    if (const TiXmlElement* linked = hob.FirstChildElement("linked_hobs"))
        for (const TiXmlElement* link = linked->FirstChildElement("hob"); link; link = link->NextSiblingElement("hob"))
        {
            std::string location = TiXmlExt::readAttrChecked<std::string>(link, "location");
            std::string section = TiXmlExt::readAttrChecked<std::string>(link, "section");
            // Brings short and full spellings to one form for Model::getLocation. With a root path
            // of "data", both "attic" and "data/attic.loc" end up as "data/attic.loc".
            if (!location.starts_with(gameFolder))
                location.insert(0, gameFolder);
            if (!location.ends_with(".loc"))
                location += ".loc";
            linkedHobs_.emplace_back(std::move(location), std::move(section));
        }

    const TiXmlElement* groups = TiXmlExt::getFirstChildChecked(&hob, "groups");
    for (const TiXmlElement* element = groups->FirstChildElement("group"); element;
         element = element->NextSiblingElement("group"))
    {
        auto group =
            std::make_unique<ExploreHobLinkGroup>(*this, TiXmlExt::readAttrChecked<std::string>(element, "id"));
        for (const TiXmlElement* target = element->FirstChildElement(); target; target = target->NextSiblingElement())
            readTarget(*group, *target);
        const std::string id = group->getId();
        // Keyed by id, so a later group with the same id takes the place of the earlier one.
        groups_[id] = std::move(group);
    }
}

// Turns one XML child of a group into a target and the section objects that show it. An unknown
// tag or an include that can't be expanded adds nothing, and the rest of the group is still read.
void ExploreHobLink::readTarget(ExploreHobLinkGroup& group, const TiXmlElement& element)
{
    // Owns the expanded element until the function returns, since target points at it from then
    // on.
    std::unique_ptr<TiXmlElement> included;
    const TiXmlElement* target = &element;
    if (element.ValueStr() == "include_object")
    {
        included = Helpers::expandInclude("object", section_.getFile(), element);
        if (!included)
            return;
        target = included.get();
    }
    else if (element.ValueStr() != "object" && element.ValueStr() != "complex_object")
    {
        ORB_LOG_WARNING("Uncrecognized HOB object type: <%s>", element.Value());
        return;
    }

    const std::string id = TiXmlExt::readAttrChecked<std::string>(target, "id");
    // Prefixing the group id lets two groups reuse a target id within the section's single name
    // space. Target "key" of group "desk" becomes object "desk-key", and the pieces of a complex
    // one become "desk-key-0", "desk-key-1" and so on.
    const std::string fullName = group.getId() + "-" + id;
    // Stays in use when the name attribute is absent. In image mode the attribute is a texture
    // path instead of text, so it is made absolute and the texture is added to the section's
    // resources.
    std::string displayName = id;
    if (const char* name = TiXmlExt::attributeText(target, "name"))
    {
        if (imageMode_)
        {
            displayName = makeAbsoluteResourcePath(name, section_.getFile());
            section_.getResourcePack().addTexture(displayName);
        }
        else
            displayName = name;
    }
    else
        ORB_LOG_ERROR("Object '%s' doesn't have a name", fullName.c_str());

    auto object = std::make_unique<ExploreHobLinkObject>(group, id, std::move(displayName));
    if (target->ValueStr() == "complex_object")
    {
        int index = 0;
        for (const TiXmlElement* piece = target->FirstChildElement("object"); piece;
             piece = piece->NextSiblingElement("object"))
            if (ExploreObject* created = createHobObject(*piece, fullName + "-" + std::to_string(index++)))
                object->addPiece(*created);
    }
    else if (ExploreObject* created = createHobObject(*target, fullName))
        object->addPiece(*created);
    // The target is added even if no piece could be created, so users of its pieces have to allow
    // for an empty list.
    group.addTarget(std::move(object));
}

// Creates one clickable piece with its five states and leaves it waiting in "inactive_invisible".
// The section owns the object; the returned pointer is only borrowed, and is null when the section
// already has an object of that name.
ExploreObject* ExploreHobLink::createHobObject(const TiXmlElement& element, const std::string& name)
{
    ExploreObject* object = section_.addObject(std::make_unique<ExploreObject>(section_, name));
    if (!object)
        return nullptr;
    const std::string& file = section_.getFile();
    const auto addState = [&](const char* stateName, std::unique_ptr<ExploreObjectStateIniter> initer) {
        return object->addState(std::make_unique<ExploreObjectState>(stateName, *object, std::move(initer), true,
                                                                     ExploreObjectState::IM_Texture));
    };
    // Only the "active" state gets a hint priority and a locator position, so the other states of
    // the same piece carry neither from here.
    if (ExploreObjectState* active =
            addState("active", std::make_unique<ExploreObjectStateHobValidIniter>(element, file, 1.0f, false)))
    {
        active->setHintBottlePriority(1);
        if (const TiXmlElement* locator = element.FirstChildElement("locator"))
            active->setLocatorPosition(Vector2(TiXmlExt::readAttrChecked<float>(locator, "x"),
                                               TiXmlExt::readAttrChecked<float>(locator, "y")));
    }
    addState("active_clicked", std::make_unique<ExploreObjectStateHobValidIniter>(element, file, 0.97f, true));
    addState("inactive_invisible", std::make_unique<ExploreObjectStateHobEmptyIniter>());
    addState("inactive_visible", std::make_unique<ExploreObjectStateHobValidIniter>(element, file, 1.0f, false));
    addState("found", std::make_unique<ExploreObjectStateHobEmptyIniter>());
    object->setScript(hobScript);
    // Tied to this exact pair of states: a piece gets this transfer only when it goes to "found"
    // from "active_clicked". findAllTargets relies on that.
    object->addTransfer("active_clicked", "found", new ExploreObjectStateTransfers::HobDisappear);
    object->gotoState("inactive_invisible");
    return object;
}

// Gives null for an unknown id, which callers must check; XML and old saves may both name groups
// that aren't there.
ExploreHobLinkGroup* ExploreHobLink::findGroup(const std::string& id) const
{
    const auto found = groups_.find(id);
    return found == groups_.end() ? nullptr : found->second.get();
}

// The first round with a matching id wins. The try block sits inside the loop so that one faulty
// round doesn't hide those after it.
const TiXmlElement* ExploreHobLink::findRound(const std::string& roundId) const
{
    for (const TiXmlElement* round = rounds_->FirstChildElement("round"); round;
         round = round->NextSiblingElement("round"))
    {
        // A round without an id is logged by the reader and passed over.
        try
        {
            if (TiXmlExt::readAttrChecked<std::string>(round, "id") == roundId)
                return round;
        }
        catch (const TiXmlExt::Exception&)
        {
        }
    }
    return nullptr;
}

// No value means the stage has no such script, which is normal. A tag whose src can't be read
// raises the reader's exception instead, and initHobRound then leaves no round running.
std::optional<std::string> ExploreHobLink::resolveScript(const TiXmlElement& stage, const char* tag) const
{
    const TiXmlElement* script = stage.FirstChildElement(tag);
    if (!script)
        return std::nullopt;
    return makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(script, "src"), section_.getFile());
}

// Sets up one stage of a round, counting stages from 0. The old stage is dropped before anything
// is looked up, so each early return leaves no stage running. The caller's roundId must not refer
// into currentStage_, because that is reset while roundId is still needed.
void ExploreHobLink::initHobRound(const std::string& roundId, std::uint32_t stageIndex)
{
    LoggerPrefix prefix("Init hob round '%s' in section '%s'", roundId.c_str(), section_.getName().c_str());
    currentStage_.reset();
    targets_.clear();
    stageFinishScript_.reset();
    stageFirstEnterScript_.reset();

    // A required attribute the round lacks is logged by the reader; no
    // round runs then.
    try
    {
        const TiXmlElement* round = findRound(roundId);
        if (!round)
        {
            ORB_LOG_ERROR("Can't find hob round");
            return;
        }
        const bool playUnique = round->FirstChildElement("play_unique") != nullptr;
        const bool hideEverFound = round->FirstChildElement("hide_ever_found") != nullptr;
        // Only the first stage resets the groups; later stages keep the objects as the earlier
        // ones left them. The found ids are remembered here so that restartRound can undo the
        // whole round, not just its current stage.
        if (stageIndex == 0)
        {
            for (const auto& [id, group] : groups_)
                group->deactivateAll(hideEverFound);
            roundStartFoundIds_ = foundIds_;
        }

        std::optional<std::string> cursor;
        if (const TiXmlElement* element = round->FirstChildElement("cursor"))
            cursor = TiXmlExt::readAttrChecked<std::string>(element, "id");

        const TiXmlElement* stage = round->FirstChildElement("stage");
        // Index 2 takes two steps to the third stage. With only two stages the walk ends on null
        // and the function returns with no current stage, which is how a finished round looks to
        // the other methods.
        for (std::uint32_t i = 0; stage && i < stageIndex; ++i)
            stage = stage->NextSiblingElement("stage");
        if (!stage)
            return;
        LoggerPrefix stagePrefix("Stage %d", static_cast<int>(stageIndex));
        stageFinishScript_ = resolveScript(*stage, "script_finish");
        stageFirstEnterScript_ = resolveScript(*stage, "script_first_enter");
        chooseTargets(*stage, playUnique);

        RoundStageDesc desc;
        desc.roundId = roundId;
        desc.stageIndex = stageIndex;
        desc.cursor = std::move(cursor);
        desc.finishScript = stageFinishScript_;
        // One name per target: a complex target is represented by its first piece, and a target
        // without pieces is left out. The names can therefore be fewer than the targets.
        for (const ExploreHobLinkObject* target : targets_)
            if (!target->getPieces().empty())
                desc.pieceNames.push_back(target->getPieces().front()->getName());
        desc.firstEnterScript = stageFirstEnterScript_;
        // Set last, so an exception from any read above leaves the stage unset.
        currentStage_ = std::move(desc);
    }
    catch (const TiXmlExt::Exception&)
    {
    }
}

// Fills targets_ for one stage and activates each choice. Fixed targets come first in the list
// whatever their XML order, and random ones follow in the order of their elements. For elements
// naming group A, then B with object "key", then A again, the list is "key" followed by two draws
// from A. Entries that can't be resolved are logged and skipped, so a stage may run with fewer
// targets.
void ExploreHobLink::chooseTargets(const TiXmlElement& stage, bool playUnique)
{
    // Fixed targets first, so that the random ones are drawn around them.
    std::vector<std::string> randomGroups;
    for (const TiXmlElement* element = stage.FirstChildElement("target"); element;
         element = element->NextSiblingElement("target"))
    {
        std::string groupId;
        try
        {
            groupId = TiXmlExt::readAttrChecked<std::string>(element, "group");
        }
        catch (const TiXmlExt::Exception&)
        {
            continue; // logged by the reader; the target is left out
        }
        const char* objectId = TiXmlExt::attributeText(element, "object");
        if (!objectId)
        {
            randomGroups.push_back(std::move(groupId));
            continue;
        }
        ExploreHobLinkGroup* group = findGroup(groupId);
        if (!group)
        {
            ORB_LOG_ERROR("Can't find group '%s'", groupId.c_str());
            continue;
        }
        ExploreHobLinkObject* target = group->findTarget(objectId);
        if (!target)
        {
            ORB_LOG_ERROR("Can't find object '%s'", objectId);
            continue;
        }
        // Reported only; a fixed target that was found before is still activated and used.
        if (wasFound(target->getId()))
            ORB_LOG_ERROR("Attention! Object '%s' already was used in hob", target->getId().c_str());
        target->activate();
        targets_.push_back(target);
    }

    for (const std::string& groupId : randomGroups)
    {
        ExploreHobLinkGroup* group = findGroup(groupId);
        if (!group)
        {
            ORB_LOG_ERROR("Can't find group '%s'", groupId.c_str());
            continue;
        }
        ExploreHobLinkObject* target = group->pickRandomObject(playUnique);
        if (!target)
        {
            ORB_LOG_ERROR("Not enough objects in group '%s'", groupId.c_str());
            continue;
        }
        // Draws are recorded in development mode only, so drawnIds_ can't be relied on for game
        // logic.
        if (GlobalConfig::instance().devMode_)
            drawnIds_.insert(target->getId());
        target->activate();
        targets_.push_back(target);
    }
}

// Moves on once the current stage is complete and winning is allowed, and tells whether it did. A
// stage with no targets counts as complete. After the last stage it still returns true, though no
// stage is current any more.
bool ExploreHobLink::startNextRound(bool changingCountsAsFound)
{
    if (!currentStage_ || !winAllowed_ || hasUnfoundTarget(changingCountsAsFound))
        return false;
    // Script and round id are copied because initHobRound clears the members they come from.
    const std::optional<std::string> finishScript = stageFinishScript_;
    const std::string roundId = currentStage_->roundId;
    initHobRound(roundId, currentStage_->stageIndex + 1);
    // Runs after the next stage is in place, so the script of the finished stage already sees its
    // successor, or no stage at all after the last one.
    if (finishScript)
        section_.getLocation().getModel().getScriptContext().executeLuaScriptReference(*finishScript);
    return true;
}

void ExploreHobLink::restartRound()
{
    if (!currentStage_)
        return;
    // Restored before the first stage is set up, because that step snapshots foundIds_ again and
    // would otherwise keep what was found in the abandoned attempt.
    foundIds_ = roundStartFoundIds_;
    const std::string roundId = currentStage_->roundId;
    initHobRound(roundId, 0);
}

void ExploreHobLink::enterStage()
{
    if (!currentStage_)
        return;
    if (stageFirstEnterScript_)
    {
        // A local copy, since the script may start or end a round and so reset the member while
        // its reference is still in use.
        const std::string script = *stageFirstEnterScript_;
        section_.getLocation().getModel().getScriptContext().executeLuaScriptReference(script);
    }
    // The script may have ended the round.
    if (currentStage_)
        currentStage_->entered = true;
}

// Sends all findable pieces of the stage to "found" and returns how many targets were affected,
// not how many pieces: a complex target with three active pieces adds 1. Pieces that are changing
// state or not in "active" are left alone.
std::size_t ExploreHobLink::findAllTargets()
{
    std::size_t count = 0;
    for (ExploreHobLinkObject* target : targets_)
    {
        bool sent = false;
        for (ExploreObject* piece : target->getPieces())
        {
            const ExploreObjectState* state = piece->getCurrentStateIfStable();
            if (!state || state->getName() != "active")
                continue;
            // Going through "active_clicked" instead of straight to "found" takes the path on
            // which createHobObject registered the disappearing transfer.
            piece->gotoState("active_clicked");
            piece->gotoState("found");
            sent = true;
        }
        if (sent)
            ++count;
    }
    return count;
}

// False for an empty target list, which is what lets startNextRound pass a stage without targets.
bool ExploreHobLink::hasUnfoundTarget(bool changingCountsAsFound) const
{
    return std::any_of(targets_.begin(), targets_.end(),
                       [&](const ExploreHobLinkObject* target) { return !target->isFound(changingCountsAsFound); });
}

// Compares addresses over all groups, not just the current stage's targets, so it also finds the
// owner of an idle piece. Null means the object belongs to no hidden-object target.
ExploreHobLinkObject* ExploreHobLink::findTargetOfObject(const ExploreObject& object) const
{
    for (const auto& [id, group] : groups_)
        for (const auto& target : group->getTargets())
        {
            const std::vector<ExploreObject*>& pieces = target->getPieces();
            if (std::find(pieces.begin(), pieces.end(), &object) != pieces.end())
                return target.get();
        }
    return nullptr;
}

// Tells whether any linked scene has already found the given target id. Links are resolved by name
// on each call; one that doesn't lead to a hidden-object section is logged and skipped, and the
// search stops at the first match.
bool ExploreHobLink::hasLinkedFoundObject(const std::string& id) const
{
    LoggerPrefix prefix("%s::hasLinkedFoundObject()", boost::core::demangle(typeid(*this).name()).c_str());
    Model& model = section_.getLocation().getModel();
    for (const auto& [path, sectionName] : linkedHobs_)
    {
        LocationBase* location = model.getLocation(path);
        if (!location)
        {
            ORB_LOG_ERROR("location '%s' not found", path.c_str());
            continue;
        }
        Section* section = location->getSection(sectionName);
        if (!section)
        {
            ORB_LOG_ERROR("section '%s' not found in location '%s'", sectionName.c_str(), path.c_str());
            continue;
        }
        const Explore* explore = section->getExplore();
        if (!explore)
        {
            ORB_LOG_ERROR("section '%s' of location '%s' is not an explore", sectionName.c_str(), path.c_str());
            continue;
        }
        const ExploreHobLink* link = explore->getHobLink();
        if (!link)
        {
            ORB_LOG_ERROR("section '%s' of location '%s' is not a HOB", sectionName.c_str(), path.c_str());
            continue;
        }
        if (link->wasFound(id))
            return true;
    }
    return false;
}

// Saves and loads through one sequence, so the order of the steps is the save format. Groups come
// before targets, and both are matched by id to what was read from XML; loading creates no groups
// or targets.
void ExploreHobLink::serialize(SerializeArchive& arc)
{
    std::int32_t imageMode = imageMode_ ? 1 : 0;
    arc % imageMode;
    imageMode_ = imageMode != 0;

    std::uint32_t groupCount = static_cast<std::uint32_t>(groups_.size());
    arc % groupCount;
    if (arc.isSaving())
        for (const auto& [id, group] : groups_)
        {
            std::string groupId = id;
            // The id goes ahead of the group's data so that loading can pick the group to receive
            // it. If no such group exists now, its data is skipped to keep the following reads in
            // step.
            arc % groupId % *group;
        }
    else
        for (std::uint32_t i = 0; i < groupCount; ++i)
        {
            std::string groupId;
            arc % groupId;
            if (ExploreHobLinkGroup* group = findGroup(groupId))
                arc % *group;
            else
                arc.skip();
        }

    std::uint32_t targetCount = static_cast<std::uint32_t>(targets_.size());
    arc % targetCount;
    if (arc.isSaving())
        for (const ExploreHobLinkObject* target : targets_)
        {
            // Target ids are looked up within a group, so the pair is needed to find the target
            // again. On loading, a pair that no longer resolves is dropped.
            std::string groupId = target->getGroup().getId();
            std::string targetId = target->getId();
            arc % groupId % targetId;
        }
    else
    {
        targets_.clear();
        for (std::uint32_t i = 0; i < targetCount; ++i)
        {
            std::string groupId;
            std::string targetId;
            arc % groupId % targetId;
            if (const ExploreHobLinkGroup* group = findGroup(groupId))
                if (ExploreHobLinkObject* target = group->findTarget(targetId))
                    targets_.push_back(target);
        }
    }

    serializeOptional(arc, stageFinishScript_);
    serializeOptional(arc, currentStage_);
    serializeSetContainer(arc, foundIds_);

    if (arc.isLoading())
    {
        // Not saved: a loaded stage neither runs its first-enter script
        // again nor has a cursor.
        stageFirstEnterScript_.reset();
        roundStartFoundIds_.clear();
        drawnIds_.clear();
        // Also not part of the save: a ban on winning that was in force when saving is lifted by
        // loading.
        winAllowed_ = true;
    }
}
}
