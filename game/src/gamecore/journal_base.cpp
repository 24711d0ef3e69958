/*
 * Saves and restores the journal's base state before handing the archive to the derived class.
 */
#include "game/src/gamecore/journal_base.h"

#include "engine/internals/serialize/serialize_archive.h"

namespace Gamecore
{
JournalBase::JournalBase() : tutorial_(std::make_unique<Tutorial>()) {}

JournalBase::~JournalBase() = default;

void JournalBase::serialize(SerializeArchive& arc)
{
    // Saving and loading share this order, so changing it changes the record.
    arc % enabled_ % *tutorial_;
    serializeDerived(arc);
}

void JournalBase::serializeDerived(SerializeArchive& /*arc*/) {}
}
