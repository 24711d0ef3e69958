/*
 * Builds a section's explore objects from XML, then draws, picks, updates and saves them. The
 * constructor reads free objects first, then pickables and goto objects, which share one template
 * loader with fixed states and a stock script, and last the hob link and the idle script. objects_
 * owns the objects by name, while objectsInOrder_ holds plain pointers to the same objects sorted
 * by name, so both have to change together. Views come and go with initScene and deinitScene;
 * picking and the leading-to queries take the view lock. update moves the objects on and reports
 * each entered state once.
 */
#include "game/src/gamecore/explore.h"

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_picking.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/explore_object_state_empty_initer.h"
#include "game/src/gamecore/explore_object_state_xml_initer.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/transfer_animated_scene.h"
#include "game/src/gamecore/transfer_animation_set.h"
#include "game/src/gamecore/transfer_cross_fade.h"
#include "game/src/gamecore/transfer_cross_fade_in_out.h"
#include "game/src/gamecore/transfer_stop_particles.h"
#include "game/src/helpers/scene_loader.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Gamecore::Sections
{
namespace
{
const char* const className = "Gamecore::Sections::Explore";

// loadTemplateObject creates every state listed here, in this order, even when the XML describes
// none of them.
const std::vector<std::string> pickableStates = {"invisible", "visible", "active", "picked"};
const std::vector<std::string> gotoStates = {"invisible", "visible", "active"};

// Splits at each bar and always returns at least one part. "visible|active" gives "visible" (bar
// at 7) and then, from 8 on, "active"; an empty text gives one empty name.
std::vector<std::string> splitStateNames(const std::string& names)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t bar = names.find('|', start);
        // Without a further bar the count is a huge number, which substr cuts to the end of the
        // text.
        parts.push_back(names.substr(start, bar - start));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

// A state element, or the element an include_state names; null (logged by
// the include) when the included file cannot be used.
struct StateElement
{
    const TiXmlElement* element = nullptr;
    // Owns the included element that the pointer above refers to, so the pair has to be kept as
    // long as that element is in use. It stays null for a state written directly in the object.
    std::unique_ptr<TiXmlElement> included;
};

// Returns the states in document order, which loadFreeObject uses to find the initial state and
// loadTemplateObject to let the later of two elements win.
std::vector<StateElement> collectStateElements(const TiXmlElement& objectElement, const std::string& file)
{
    std::vector<StateElement> result;
    for (const TiXmlElement* child = objectElement.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (child->ValueStr() == "state")
            result.push_back({child, nullptr});
        else if (child->ValueStr() == "include_state")
        {
            std::unique_ptr<TiXmlElement> included = Helpers::expandInclude("state", file, *child);
            if (!included)
                continue;
            // Moving the owner does not move the element, so this address stays valid in the
            // result.
            const TiXmlElement* element = included.get();
            result.push_back({element, std::move(included)});
        }
    }
    return result;
}

// Leading digits after an optional sign; anything else gives 0.
std::int32_t parseLeadingInteger(const char* text)
{
    // strtol also skips leading white space, so " 12abc" gives 12.
    return static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
}

// Calls a setter only for what the element gives, so a state keeps its defaults otherwise;
// no_world_auto_hint is the exception and is set to false when absent. Relative paths are resolved
// against the given file.
void readStateSettings(const TiXmlElement& element, ExploreObjectState& state, const std::string& file)
{
    if (const TiXmlElement* hint = element.FirstChildElement("hint"))
        state.setHint(makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(hint, "src"), file));
    if (const char* priority = element.Attribute("hint_bottle_priority"))
    {
        state.setHintBottlePriority(parseLeadingInteger(priority));
        // The hint script counts only together with a hint_bottle_priority; alone it is not read.
        if (const char* hintScript = element.Attribute("hint_script"))
            state.setHintScript(makeAbsoluteResourcePath(hintScript, file));
    }
    state.setNoWorldAutoHint(TiXmlExt::readAttr<bool>(&element, "no_world_auto_hint", false));
    if (const char* cursor = element.Attribute("cursor"))
        state.setCursor(CrcString(cursor));
    if (const char* tooltip = element.Attribute("tooltip"))
        state.setTooltip(std::string(tooltip));
    if (const TiXmlElement* locator = element.FirstChildElement("locator"))
    {
        const float x = TiXmlExt::readAttrChecked<float>(locator, "x");
        const float y = TiXmlExt::readAttrChecked<float>(locator, "y");
        state.setLocatorPosition(Vector2(x, y));
    }
}

// Texture is the answer for a missing element and, after an error message, for an unknown mode.
// Geometry makes pickObject turn off the alpha test for the state.
ExploreObjectState::IntersectMode readIntersectMode(const TiXmlElement& element)
{
    const TiXmlElement* intersect = element.FirstChildElement("intersect");
    if (!intersect)
        return ExploreObjectState::IM_Texture;
    const std::string with = TiXmlExt::readAttrChecked<std::string>(intersect, "with");
    if (with == "geometry")
        return ExploreObjectState::IM_Geometry;
    if (with != "texture")
        ORB_LOG_ERROR("%s: unrecognized intersection mode: \"%s\"", className, with.c_str());
    return ExploreObjectState::IM_Texture;
}

void readVariables(const TiXmlElement& element, ExploreObject& object)
{
    for (const TiXmlElement* var = element.FirstChildElement("var"); var; var = var->NextSiblingElement("var"))
    {
        std::string name = TiXmlExt::readAttrChecked<std::string>(var, "name");
        std::string value = TiXmlExt::readAttrChecked<std::string>(var, "value");
        object.setVariable(name, value);
    }
}

// Only the first groups element is read.
void readGroups(const TiXmlElement& element, ExploreObject& object)
{
    const TiXmlElement* groups = element.FirstChildElement("groups");
    if (!groups)
        return;
    for (const TiXmlElement* group = groups->FirstChildElement("group"); group;
         group = group->NextSiblingElement("group"))
        object.addGroup(TiXmlExt::readAttrChecked<std::string>(group, "name"));
}

// Tests the possible children in a fixed order, cross_fade, scene, animset, stop_particles, and
// the first one present decides, so a goto with both a cross_fade and a scene becomes a cross
// fade. Returns null after logging when nothing usable is found. The object and state names serve
// only that message.
ExploreObject::TransferPtr createTransfer(const TiXmlElement& gotoElement, const std::string& objectName,
                                          const std::string& from, const std::string& to, const std::string& file)
{
    using namespace ExploreObjectStateTransfers;
    if (const TiXmlElement* crossFade = gotoElement.FirstChildElement("cross_fade"))
    {
        const float seconds = TiXmlExt::readAttrChecked<float>(crossFade, "seconds");
        const std::string type = TiXmlExt::readAttr<std::string>(crossFade, "type", "normal");
        if (type == "normal")
            return new CrossFade(seconds);
        if (type == "in_out")
            return new CrossFadeInOut(seconds);
        ORB_LOG_ERROR("%s: unrecognized crossfade type: \"%s\"", className, type.c_str());
        return nullptr;
    }
    if (gotoElement.FirstChildElement("scene"))
    {
        std::vector<std::string> animations;
        // The anim elements are siblings of the scene element, not its children, and keep their
        // document order.
        for (const TiXmlElement* anim = gotoElement.FirstChildElement("anim"); anim;
             anim = anim->NextSiblingElement("anim"))
            animations.push_back(TiXmlExt::readAttrChecked<std::string>(anim, "name"));
        return new AnimatedScene(gotoElement, file, std::move(animations));
    }
    if (const TiXmlElement* animset = gotoElement.FirstChildElement("animset"))
        return new AnimationSetTransfer(makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(animset, "src"), file));
    if (gotoElement.FirstChildElement("stop_particles"))
        return new StopParticles();
    ORB_LOG_ERROR("%s: could not find any meaningful child element inside <goto> (object \"%s\", states \"%s\" -> "
                  "\"%s\"",
                  className, objectName.c_str(), from.c_str(), to.c_str());
    return nullptr;
}

// A goto that yields no transfer is left out and the following ones are still read.
void readTransfers(const TiXmlElement& element, ExploreObject& object, const std::string& file)
{
    for (const TiXmlElement* gotoElement = element.FirstChildElement("goto"); gotoElement;
         gotoElement = gotoElement->NextSiblingElement("goto"))
    {
        const std::string from = TiXmlExt::readAttrChecked<std::string>(gotoElement, "from");
        const std::string to = TiXmlExt::readAttrChecked<std::string>(gotoElement, "to");
        if (ExploreObject::TransferPtr transfer = createTransfer(*gotoElement, object.getName(), from, to, file))
            object.addTransfer(from, to, std::move(transfer));
    }
}
}

// The order of the loaders decides duplicates: the first object of a name is kept, so a free
// object wins over a pickable, and a pickable over a goto object.
Explore::Explore(const TiXmlElement& element, LocationBase& location, bool contentModesAllowed, std::string name,
                 std::string file)
    : Section(element, location, contentModesAllowed, std::move(name), std::move(file))
{
    LoggerPrefix prefix("Explore section '%s'", getName().c_str());
    try
    {
        loadExploreObjectsFromXml(element);
        loadPickableObjectsFromXml(element);
        loadGotoObjectsFromXml(element);
        if (const TiXmlElement* hob = element.FirstChildElement("hob"))
        {
            ExploreHobLink::addStageScriptDependencies(*this, *hob);
            generateHobObjectsFromXml(*hob);
        }
        // Read last, so an exception in any step before leaves the section without an idle script.
        loadIdleScriptFromXml(element);
    }
    catch (const TiXmlExt::Exception&)
    {
        // The section stays usable with whatever was read before the exception; the rest of the
        // element is not read. An exception among the pickables, for instance, keeps the free
        // objects but loses the goto objects, the hob and the idle script.
        ORB_LOG_ERROR("Error while parsing xml '%s'", getFile().c_str());
    }
}

Explore::~Explore()
{
    // Objects go before the idle script and the hob link.
    objectsInOrder_.clear();
    // Emptied after objectsInOrder_, whose pointers would otherwise refer to deleted objects.
    objects_.clear();
}

// The same statement saves and loads, so the order src, time is the record's layout.
void Explore::IdleScript::serialize(SerializeArchive& arc)
{
    arc % src % time;
}

// The returned object belongs to objects_, or to orphan when the name was taken. In the second
// case the reference is valid only as long as the caller keeps orphan.
ExploreObject& Explore::createObject(const std::string& name, std::unique_ptr<ExploreObject>& orphan)
{
    // addObject consumes the object even when it refuses it, which is why a second one is built
    // below.
    if (ExploreObject* stored = addObject(std::make_unique<ExploreObject>(*this, name)))
        return *stored;
    // A duplicate is still read to its end, so that its errors show, and
    // then released by the caller.
    orphan = std::make_unique<ExploreObject>(*this, name);
    return *orphan;
}

void Explore::loadExploreObjectsFromXml(const TiXmlElement& element)
{
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        // Declared inside the loop body so that an included element lives until its object has
        // been read; objectElement may point into it.
        std::unique_ptr<TiXmlElement> included;
        const TiXmlElement* objectElement = child;
        if (child->ValueStr() == "include_object")
        {
            included = Helpers::expandInclude("object", getFile(), *child);
            if (!included)
                continue;
            objectElement = included.get();
        }
        else if (child->ValueStr() != "object")
            continue;
        loadFreeObject(*objectElement);
    }
}

// Reads an object whose states are named freely by the XML. The first state that addState accepts
// becomes the current one, so the order of the state elements matters here, unlike in
// loadTemplateObject, which is told the initial state.
void Explore::loadFreeObject(const TiXmlElement& element)
{
    const std::string objectName = TiXmlExt::readAttrChecked<std::string>(&element, "name");
    std::unique_ptr<ExploreObject> orphan;
    ExploreObject& object = createObject(objectName, orphan);
    readVariables(element, object);
    readGroups(element, object);

    for (const StateElement& stateElement : collectStateElements(element, getFile()))
    {
        const std::string names = TiXmlExt::readAttrChecked<std::string>(stateElement.element, "name");
        // One element may describe several states: name="visible|active" creates two, each with
        // its own initer and the same settings.
        for (const std::string& stateName : splitStateNames(names))
        {
            const bool interactive = TiXmlExt::readAttr<bool>(stateElement.element, "interactive", true);
            const ExploreObjectState::IntersectMode mode = readIntersectMode(*stateElement.element);
            auto state = std::make_unique<ExploreObjectState>(
                stateName, object, std::make_unique<ExploreObjectStateXmlIniter>(*stateElement.element, getFile()),
                interactive, mode);
            readStateSettings(*stateElement.element, *state, getFile());
            // Has to be asked before addState and gotoState change the object. If the state is
            // refused, the next one gets the chance to become the initial state.
            const bool first = !object.getCurrentState();
            if (object.addState(std::move(state)) && first)
                object.gotoState(stateName);
        }
    }

    // Read after the loop, so the initial state has been entered before the object has any
    // transfer.
    readTransfers(element, object, getFile());
    if (const TiXmlElement* script = element.FirstChildElement("script"))
        object.setScript(makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(script, "src"), getFile()));
}

// Builds an object with a fixed set of states and a stock script. The XML only supplies views and
// settings for those states; a name outside the set is logged and dropped. The states are created
// in the order of fixedStates, not in that of the document.
void Explore::loadTemplateObject(const TiXmlElement& element, const std::string& objectName,
                                 const std::vector<std::string>& fixedStates, const std::string& initial,
                                 const std::vector<std::pair<std::string, std::string>>& templateVariables,
                                 const std::string& scriptTemplate)
{
    LoggerPrefix prefix("Object '%s'", objectName.c_str());
    std::unique_ptr<ExploreObject> orphan;
    ExploreObject& object = createObject(objectName, orphan);
    readVariables(element, object);
    // Set after the element's own variables, so for a shared name the template's value is the last
    // one set.
    for (const auto& [name, value] : templateVariables)
        object.setVariable(name, value);
    readGroups(element, object);

    // The later element naming a state wins.
    const std::vector<StateElement> stateElements = collectStateElements(element, getFile());
    // Entry i belongs to fixedStates[i] and stays null without an element. The pointers refer to
    // elements kept alive by stateElements. For a pickable, name="visible|active" fills entries 1
    // and 2 with the same element and leaves 0 and 3 null.
    std::vector<const TiXmlElement*> viewOf(fixedStates.size(), nullptr);
    for (const StateElement& stateElement : stateElements)
    {
        const std::string names = TiXmlExt::readAttrChecked<std::string>(stateElement.element, "name");
        for (const std::string& stateName : splitStateNames(names))
        {
            std::size_t index = 0;
            // Ends at the size of the list when the name is not found.
            while (index < fixedStates.size() && fixedStates[index] != stateName)
                ++index;
            if (index == fixedStates.size())
                ORB_LOG_ERROR("Unexpected state name '%s'", stateName.c_str());
            else
                viewOf[index] = stateElement.element;
        }
    }

    // A state with an element is always interactive and tested by texture here; the element's
    // interactive attribute and intersect child are not read. A state without one gets an empty
    // initer and is not interactive, so it exists but pickObject passes over it.
    for (std::size_t index = 0; index < fixedStates.size(); ++index)
    {
        std::unique_ptr<ExploreObjectState> state;
        if (const TiXmlElement* view = viewOf[index])
        {
            state = std::make_unique<ExploreObjectState>(
                fixedStates[index], object, std::make_unique<ExploreObjectStateXmlIniter>(*view, getFile()), true,
                ExploreObjectState::IM_Texture);
            readStateSettings(*view, *state, getFile());
        }
        else
            state = std::make_unique<ExploreObjectState>(fixedStates[index], object,
                                                         std::make_unique<ExploreObjectStateEmptyIniter>(), false,
                                                         ExploreObjectState::IM_Texture);
        object.addState(std::move(state));
    }

    object.setScript(scriptTemplate);
    readTransfers(element, object, getFile());
    // Comes last, when the states, the script and the transfers are all in place.
    object.gotoState(initial);
}

void Explore::loadPickableObjectsFromXml(const TiXmlElement& element)
{
    for (const TiXmlElement* pickable = element.FirstChildElement("pickable"); pickable;
         pickable = pickable->NextSiblingElement("pickable"))
    {
        const std::string objectName = TiXmlExt::readAttrChecked<std::string>(pickable, "name");
        const std::string inventory = TiXmlExt::readAttrChecked<std::string>(pickable, "inventory");
        const std::string initial = TiXmlExt::readAttrChecked<std::string>(pickable, "initial");
        const std::string usingItem = TiXmlExt::readAttr<std::string>(pickable, "using_item", "");
        // The item names reach the stock script as variables of the object.
        std::vector<std::pair<std::string, std::string>> variables = {{"inventory_item", inventory}};
        // An empty using_item counts as none: the variable is not set and the plain pickable
        // script is used.
        if (!usingItem.empty())
            variables.emplace_back("using_item", usingItem);
        loadTemplateObject(*pickable, objectName, pickableStates, initial, variables,
                           usingItem.empty() ? "/script_templates/pickable.lua"
                                             : "/script_templates/pickable_using_item.lua");
    }
}

// Both kinds differ only in the script and in the value of src. A location is a file, so its path
// is made absolute; a section name is passed on as written.
void Explore::loadGotoObjectsFromXml(const TiXmlElement& element)
{
    for (const TiXmlElement* gotoLocation = element.FirstChildElement("goto_location"); gotoLocation;
         gotoLocation = gotoLocation->NextSiblingElement("goto_location"))
    {
        const std::string objectName = TiXmlExt::readAttrChecked<std::string>(gotoLocation, "name");
        const std::string location =
            makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(gotoLocation, "location"), getFile());
        const std::string initial = TiXmlExt::readAttrChecked<std::string>(gotoLocation, "initial");
        loadTemplateObject(*gotoLocation, objectName, gotoStates, initial, {{"src", location}},
                           "/script_templates/goto_location.lua");
    }
    for (const TiXmlElement* gotoSection = element.FirstChildElement("goto_section"); gotoSection;
         gotoSection = gotoSection->NextSiblingElement("goto_section"))
    {
        const std::string objectName = TiXmlExt::readAttrChecked<std::string>(gotoSection, "name");
        const std::string section = TiXmlExt::readAttrChecked<std::string>(gotoSection, "section");
        const std::string initial = TiXmlExt::readAttrChecked<std::string>(gotoSection, "initial");
        loadTemplateObject(*gotoSection, objectName, gotoStates, initial, {{"src", section}},
                           "/script_templates/goto_section.lua");
    }
}

void Explore::generateHobObjectsFromXml(const TiXmlElement& hob)
{
    LoggerPrefix prefix("%s::generateHobObjectsFromXml()", boost::core::demangle(typeid(*this).name()).c_str());
    const std::string type = TiXmlExt::readAttr<std::string>(&hob, "type", "text");
    // An unknown type is logged and then handled as text, because only "image" is compared below.
    if (type != "image" && type != "text")
        ORB_LOG_ERROR("unrecognized hob type: '%s'", type.c_str());
    const TiXmlElement* rounds = TiXmlExt::getFirstChildChecked(&hob, "rounds");
    // Stored before its targets are read, so an exception during that reading still leaves the
    // section with a hob link.
    hobLink_ = std::make_unique<ExploreHobLink>(*this, type == "image", *rounds);
    hobLink_->readTargetsFromXml(hob);
}

void Explore::loadIdleScriptFromXml(const TiXmlElement& element)
{
    const TiXmlElement* idle = element.FirstChildElement("idle_script");
    if (!idle)
        return;
    // Filled as a local first, so that an exception while reading src or time leaves idleScript_
    // empty instead of half set.
    IdleScript script;
    script.src = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(idle, "src"), getFile());
    script.time = TiXmlExt::readAttrChecked<float>(idle, "time");
    idleScript_ = std::move(script);
}

// The record holds the base section, the number of objects, a name and a body for each, then a
// flag with the hob link and a flag with the idle script. Saving and loading have to walk through
// it in the same order.
void Explore::serialize(SerializeArchive& arc)
{
    Section::serialize(arc);
    LoggerPrefix prefix("%s::serialize() (section '%s')", boost::core::demangle(typeid(*this).name()).c_str(),
                        getName().c_str());

    std::uint32_t count = static_cast<std::uint32_t>(objects_.size());
    arc % count;
    if (arc.isSaving())
    {
        for (auto& [name, object] : objects_)
        {
            // A copy, because the key in the map is const.
            std::string objectName = name;
            arc % objectName % *object;
        }
    }
    else
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::string objectName;
            arc % objectName;
            // Objects are matched by name, so their order in the record does not matter. An object
            // the record does not mention keeps the state it has.
            if (ExploreObject* object = getObject(objectName))
                arc % *object;
            else
            {
                ORB_LOG_WARNING("could not load object '%s' - no such object found", objectName.c_str());
                // Passes over the unknown object's body, so that the next read starts at the
                // following name.
                arc.skip();
            }
        }
    }

    // A saved link the section no longer has is passed over.
    bool hobPresent = hobLink_ != nullptr;
    // Saving writes whether there is a link, loading overwrites the flag with the saved answer.
    // The skip below can therefore happen only while loading, and a link the record lacks is left
    // as it is.
    arc % hobPresent;
    if (hobPresent)
    {
        if (hobLink_)
            arc % *hobLink_;
        else
            arc.skip();
    }

    // Flat after its flag, as the other optional values of the record.
    bool idlePresent = idleScript_.has_value();
    arc % idlePresent;
    // Brings the member in line with the saved flag before its fields are read: a script the
    // record lacks is dropped, and a missing one is created empty. After this, idlePresent being
    // true means that idleScript_ has a value, on which the call below relies.
    if (arc.isLoading())
    {
        if (!idlePresent)
            idleScript_.reset();
        else if (!idleScript_)
            idleScript_ = IdleScript();
    }
    if (idlePresent)
        idleScript_->serialize(arc);
}

// Everything up to the first dot is ignored, so "hall.door" and "door" find the same object, and
// "a.b.c" looks for "b.c". Returns null for an unknown name.
ExploreObject* Explore::getObject(const std::string& name) const
{
    const std::size_t dot = name.find('.');
    const auto found = objects_.find(dot == std::string::npos ? name : name.substr(dot + 1));
    return found == objects_.end() ? nullptr : found->second.get();
}

// Sends a ray from z = -1000 along +z through the point and returns the nearest object hit, or
// null. Objects in the middle of a state change, and those whose state is not interactive or has
// no view, cannot be picked.
ExploreObject* Explore::pickObject(unsigned x, unsigned y) const
{
    // Held for the whole search, because the loop reads the views of the states.
    const std::lock_guard lock(getViewLock());
    const Vector3 origin(static_cast<float>(x), static_cast<float>(y), -1000.0f);
    const Vector3 direction(0.0f, 0.0f, 1.0f);
    constexpr float limit = std::numeric_limits<float>::max();
    float bestDistance = limit;
    ExploreObject* result = nullptr;
    for (const auto& [name, object] : objects_)
    {
        if (object->isChangingState())
            continue;
        const ExploreObjectState* state = object->getCurrentState();
        // hasView has to be tested before the mask root is dereferenced below.
        if (!state || !state->isInteractive() || !state->hasView())
            continue;
        float distance = limit;
        const bool noAlphaTest = state->getIntersectMode() == ExploreObjectState::IM_Geometry;
        if (!ScenePicking::pickNearestNode(origin, direction, *state->getMaskRoot(), limit, false, noAlphaTest,
                                           &distance))
            continue;
        // The first hit is taken at any distance. On a tie the object visited later wins:
        // distances 1000, 990, 990 give the third.
        if (!result || distance <= bestDistance)
        {
            result = object.get();
            bestDistance = distance;
        }
    }
    return result;
}

// Visits the objects sorted by name. The function must not add objects to this section, since an
// insertion could invalidate the running iteration.
void Explore::forEachObject(const std::function<void(ExploreObject&)>& function) const
{
    for (ExploreObject* object : objectsInOrder_)
        function(*object);
}

// Takes ownership in any case: a duplicate is logged and deleted on return, and the caller gets
// null. Otherwise the returned pointer stays valid as long as objects_ holds the object.
ExploreObject* Explore::addObject(std::unique_ptr<ExploreObject> object)
{
    const std::string& name = object->getName();
    if (objects_.contains(name))
    {
        ORB_LOG_ERROR("Explore::addObject: trying to add object with duplicate name '%s' to section '%s'", name.c_str(),
                      getName().c_str());
        return nullptr;
    }
    // Taken before the move below empties the unique_ptr. The name reference stays good too, as
    // the object itself does not move.
    ExploreObject* stored = object.get();
    // Inserts before the first name that is not smaller, which keeps the list sorted: "key" goes
    // between "door" and "lamp".
    objectsInOrder_.insert(
        std::lower_bound(objectsInOrder_.begin(), objectsInOrder_.end(), name,
                         [](const ExploreObject* other, const std::string& key) { return other->getName() < key; }),
        stored);
    objects_.emplace(name, std::move(object));
    return stored;
}

bool Explore::isHobRoundActive() const
{
    return hobLink_ && hobLink_->getCurrentStage();
}

// Only objects that report a stable current state count.
bool Explore::hasObjectLeadingToSection(const std::string& name) const
{
    const std::lock_guard lock(getViewLock());
    for (const auto& [objectName, object] : objects_)
    {
        const ExploreObjectState* state = object->getCurrentStateIfStable();
        if (state && state->referencesSection(name))
            return true;
    }
    return false;
}

// Works as hasObjectLeadingToSection, but asks the states for locations.
bool Explore::hasObjectLeadingToLocation(const std::string& name) const
{
    const std::lock_guard lock(getViewLock());
    for (const auto& [objectName, object] : objects_)
    {
        const ExploreObjectState* state = object->getCurrentStateIfStable();
        if (state && state->referencesLocation(name))
            return true;
    }
    return false;
}

void Explore::initScene(SceneNode& root)
{
    LoggerPrefix prefix("Explore scene initialization (location '%s', section '%s')", getLocation().getName().c_str(),
                        getName().c_str());
    for (auto& [name, object] : objects_)
        object->initView(root);
}

void Explore::onViewInited()
{
    for (auto& [name, object] : objects_)
        object->syncStateViews();
}

void Explore::deinitScene()
{
    // An object without a view is passed over, so deinitView is called only where there is one.
    for (auto& [name, object] : objects_)
        if (object->hasView())
            object->deinitView();
}

// Entries are delivered twice. The first pass reports states entered since the last update, such
// as the initial ones, before the objects move on; the second reports changes that finished during
// this update without waiting for the next frame.
void Explore::update(float dt)
{
    deliverStateEntries();
    for (auto& [name, object] : objects_)
        object->update(dt);
    deliverStateEntries();
}

// Tells each current state that it was entered, once, guarded by the object's entered flag. An
// object still changing state is left for a later pass.
void Explore::deliverStateEntries()
{
    for (auto& [name, object] : objects_)
    {
        if (object->isChangingState() || object->isStateEntered())
            continue;
        ExploreObjectState* state = object->getCurrentState();
        if (!state)
            continue;
        const ExploreObjectState* previous = object->getPreviousState();
        // The state learns where the object came from; for the first state, which has no previous
        // one, the name is empty.
        state->callStateEnter(previous ? previous->getName() : std::string());
        object->setStateEntered(true);
    }
}
}
