/*
 * Extends the shared model with the ether parts, two switches and the message queue. The
 * constructor hands the base two factories, for locations and the journal; updates step the ether
 * before the hob, and one serialize method both saves and loads.
 */
#include "game/src/spec/gamecore/spec_model.h"

#include "engine/internals/serialize/serialize_archive.h"
#include "game/src/spec/ether/gamecore/ether.h"
#include "game/src/spec/ether/gamecore/ether_hob.h"
#include "game/src/spec/gamecore/location.h"
#include "game/src/spec/journal/gamecore/journal.h"

#include <vector>

namespace Gamecore
{
namespace
{
// The queue goes as any sequence does: a count, then the messages from the front.
void serializeQueue(SerializeArchive& arc, std::deque<VeltoMessage>& queue)
{
    // Loading fills this copy, and the queue is then replaced by it; saving leaves the queue as it
    // was.
    std::vector<VeltoMessage> messages(queue.begin(), queue.end());
    serializePlainContainer(arc, messages);
    if (arc.isLoading())
        queue.assign(messages.begin(), messages.end());
}
}

SpecModel::SpecModel(std::string rootPath, int edition)
    : Model(
          std::move(rootPath), edition,
          [](const std::string& path, Model& model) { return std::make_unique<Location>(path, model); },
          [] { return std::make_unique<Journal>(); }),
      ether_(std::make_unique<Ether>(*this)), etherHob_(std::make_unique<EtherHob>(*this))
{
}

// Defined here, where Ether and EtherHob are complete types, as the unique_ptr members need to
// delete them.
SpecModel::~SpecModel() = default;

void SpecModel::onUpdate(float dt)
{
    ether_->update(dt);
    etherHob_->update(dt);
}

DriftingHintTarget* SpecModel::getDriftingHintTarget()
{
    return etherHob_.get();
}

void SpecModel::serialize(SerializeArchive& arc)
{
    Model::serialize(arc);
    // This order is the record's layout: changing it breaks the loading of records already saved.
    arc % hudSidesEnabled_ % *ether_ % *etherHob_ % hintBottleInterference_;
    serializeQueue(arc, veltoMessages_);
}
}
