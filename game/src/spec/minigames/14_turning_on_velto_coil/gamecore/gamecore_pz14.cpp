/*
 * Keeps the coil's play state: the power flag and outgoing links of each contact, the plug
 * position and connection of each wire, filled from the settings on reset. Links hold contact ids
 * while callers use list indices, so the power spread looks each id up through the settings.
 * Changing links does not move power: after addConnection, removeConnection or skip,
 * recomputePower has to run before isPowerOn and isSolved show the change. The state lists run
 * parallel to the settings lists, index for index.
 */
#include "game/src/spec/minigames/14_turning_on_velto_coil/gamecore/gamecore_pz14.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>

namespace Gamecore::Puzzles::TurningOnVeltoCoil
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    // A local static is built on the first call, so start-up code in another file gets a finished
    // object whatever the order of initialization.
    static const PuzzleDesc<Model> desc("turning_on_velto_coil");
    return desc;
}

void Model::ContactModel::serialize(SerializeArchive& arc)
{
    // Saving and loading both pass through here, so the order of these fields is the layout of the
    // record.
    arc % powerOn_ % visited_;
    serializePlainContainer(arc, connections_);
}

void Model::WireModel::serialize(SerializeArchive& arc)
{
    arc % position_;
    serializeOptional(arc, connection_);
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // config_'s constructor has already loaded the settings, so the reset can fill the lists from
    // them.
    reset();
}

bool Model::isSolved() const
{
    // Contacts that take plugs may stay dark. With no contacts the loop has nothing to fail on and
    // the answer is true.
    for (std::size_t i = 0; i < config_.getContactCount(); ++i)
        if (!config_.getContact(i).canConnect && !isPowerOn(i))
            return false;
    return true;
}

void Model::skip()
{
    for (std::size_t w = 0; w < config_.getWireCount(); ++w)
    {
        const Config::WireDesc& wire = config_.getWire(w);
        // Both ends are needed to make a link; a wire missing either one is passed over.
        if (!wire.skipContact || !wire.parentContact)
            continue;
        // Stored both ways, since power follows a link only in its stored direction. Links already
        // there are not looked for, so a second call adds duplicates.
        if (const std::optional<std::size_t> parent = config_.findContactIndex(*wire.parentContact))
            addConnection(*parent, *wire.skipContact);
        if (const std::optional<std::size_t> skipped = config_.findContactIndex(*wire.skipContact))
            addConnection(*skipped, *wire.parentContact);
    }
}

bool Model::fitsConfig() const
{
    // Compares lengths alone; ids and links may still differ from the settings.
    return contactsModel_.size() == config_.getContactCount() && wiresModel_.size() == config_.getWireCount();
}

bool Model::hasContact(std::size_t contactIndex) const
{
    ORB_CHECK_AS(contactIndex < contactsModel_.size(), "contactIndex < contactsModel_.size()");
    // Repeats the comparison because callers rely on the false to leave the lists untouched.
    return contactIndex < contactsModel_.size();
}

bool Model::hasWire(std::size_t wireIndex) const
{
    ORB_CHECK_AS(wireIndex < wiresModel_.size(), "wireIndex < wiresModel_.size()");
    return wireIndex < wiresModel_.size();
}

void Model::setPowerOn(std::size_t contactIndex)
{
    // A contact still marked visited is skipped together with its links, so a new spread needs
    // resetPower first.
    if (!hasContact(contactIndex))
        return;
    // Depth first, by a list of its own: a long chain of links must not
    // run out of stack.
    std::vector<std::size_t> pending{contactIndex};
    while (!pending.empty())
    {
        const std::size_t current = pending.back();
        pending.pop_back();
        ContactModel& contact = contactsModel_[current];
        // Ends rings, and drops a contact that was pushed twice before its turn came.
        if (contact.visited_)
            continue;
        contact.visited_ = true;
        contact.powerOn_ = true;
        // Pushed in reverse so that the first link is popped first: links {1, 2} push 2, then 1,
        // and 1 is handled next. Ids that match no contact are passed over.
        for (auto id = contact.connections_.rbegin(); id != contact.connections_.rend(); ++id)
            if (const std::optional<std::size_t> next = config_.findContactIndex(*id);
                next && *next < contactsModel_.size())
                pending.push_back(*next);
    }
}

bool Model::isPowerOn(std::size_t contactIndex) const
{
    return hasContact(contactIndex) && contactsModel_[contactIndex].powerOn_;
}

std::size_t Model::getConnectionsCount(std::size_t contactIndex) const
{
    return hasContact(contactIndex) ? contactsModel_[contactIndex].connections_.size() : 0;
}

std::uint32_t Model::getConnection(std::size_t contactIndex, std::size_t connectionIndex) const
{
    if (!hasContact(contactIndex))
        return 0;
    const std::vector<std::uint32_t>& links = contactsModel_[contactIndex].connections_;
    ORB_CHECK_AS(connectionIndex < links.size(), "connectionIndex < contactsModel_[contactIndex].connections_.size()");
    return connectionIndex < links.size() ? links[connectionIndex] : 0;
}

void Model::addConnection(std::size_t contactIndex, std::uint32_t id)
{
    if (hasContact(contactIndex))
        contactsModel_[contactIndex].connections_.push_back(id);
}

void Model::removeConnection(std::size_t contactIndex, std::uint32_t id)
{
    if (!hasContact(contactIndex))
        return;
    std::vector<std::uint32_t>& links = contactsModel_[contactIndex].connections_;
    // Erasing at end() would be undefined, so an id that is not linked leaves the list as it is.
    if (const auto found = std::find(links.begin(), links.end(), id); found != links.end())
        links.erase(found);
}

void Model::connectWire(std::size_t wireIndex, std::optional<std::uint32_t> id)
{
    if (hasWire(wireIndex))
        wiresModel_[wireIndex].connection_ = id;
}

std::optional<std::uint32_t> Model::getWireConnection(std::size_t wireIndex) const
{
    return hasWire(wireIndex) ? wiresModel_[wireIndex].connection_ : std::nullopt;
}

void Model::setWirePosition(std::size_t wireIndex, const Vector3& position)
{
    if (hasWire(wireIndex))
        wiresModel_[wireIndex].position_ = position;
}

Vector3 Model::getWirePosition(std::size_t wireIndex) const
{
    return hasWire(wireIndex) ? wiresModel_[wireIndex].position_ : Vector3(0.0f, 0.0f, 0.0f);
}

void Model::resetPower()
{
    for (std::size_t i = 0; i < contactsModel_.size(); ++i)
    {
        contactsModel_[i].visited_ = false;
        if (i != 0)
            contactsModel_[i].powerOn_ = false;
    }
}

void Model::recomputePower()
{
    resetPower();
    if (!contactsModel_.empty())
        setPowerOn(0);
}

void Model::serializeImpl(SerializeArchive& arc)
{
    serializePlainContainer(arc, contactsModel_);
    serializePlainContainer(arc, wiresModel_);
}

void Model::resetImpl()
{
    contactsModel_.clear();
    wiresModel_.clear();
    // The links are copied, so plugging and skipping change the state's list while the settings
    // keep the fixed links for the next reset.
    for (std::size_t i = 0; i < config_.getContactCount(); ++i)
        contactsModel_.emplace_back().connections_ = config_.getContact(i).links;
    // Fresh contacts start unvisited, so the spread can run without resetPower.
    if (!contactsModel_.empty())
        setPowerOn(0);
    for (std::size_t w = 0; w < config_.getWireCount(); ++w)
        wiresModel_.emplace_back().position_ = config_.getWire(w).endCleatPosition;
}
}
