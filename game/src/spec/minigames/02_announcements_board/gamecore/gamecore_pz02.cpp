/*
 * Keeps the board's live state, two lists that match the configuration's papers and magnets index
 * by index, and judges whether it is solved. resetImpl fills the lists from config_, the setters
 * and skip change them, and serializeImpl carries them together with the three first-time flags. A
 * loaded record can bring lists of other lengths, which fitsConfig detects. Indexed access goes
 * through paper or magnet, so a bad index ends as a failed check and not as a read or write out of
 * range.
 */
#include "game/src/spec/minigames/02_announcements_board/gamecore/gamecore_pz02.h"

#include "game/src/gamecore/puzzle_desc.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>
#include <cmath>

namespace Gamecore::Puzzles::AnnouncementsBoard
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

// The description is built on the first call, so a static initialiser in another file gets a
// finished object whichever file is initialised first.
const PuzzleDescBase& registration()
{
    static const PuzzleDesc<Model> desc("announcements_board");
    return desc;
}

void Model::Paper::serialize(SerializeArchive& arc)
{
    arc % angle % fixed;
}

void Model::Magnet::serialize(SerializeArchive& arc)
{
    arc % busy % position;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // config_ is already loaded here; resetImpl takes its counts and start values from it.
    reset();
}

void Model::skip()
{
    for (std::size_t i = 0; i < papers_.size(); ++i)
    {
        papers_[i].angle = config_.getPaperFinalAngle(i);
        papers_[i].fixed = true;
    }
    // Whatever the play left on the board: a magnet with a final place holds
    // its paper there, the others go back to where they started, left over.
    for (std::size_t i = 0; i < magnets_.size(); ++i)
    {
        const std::optional<Vector3> final = config_.getMagnetFinalPosition(i);
        magnets_[i].position = final.value_or(config_.getMagnetPosition(i));
        magnets_[i].busy = final.has_value();
    }
}

bool Model::fitsConfig() const
{
    return papers_.size() == config_.getPaperCount() && magnets_.size() == config_.getMagnetCount();
}

bool Model::arePapersInPlace() const
{
    // Signs are dropped on both sides: with a final angle of 1.2 and a threshold of 0.349, -1.2
    // differs by 0 and 1.54 by 0.34, which pass, while 0.85 differs by 0.35 and fails. With no
    // papers the answer is true, and hasFreeMagnet decides alone.
    for (std::size_t i = 0; i < config_.getPaperCount(); ++i)
    {
        const Paper* shown = paper(i);
        if (!shown || !shown->fixed ||
            std::fabs(std::fabs(shown->angle) - std::fabs(config_.getPaperFinalAngle(i))) > config_.angleThreshold_)
            return false;
    }
    return true;
}

bool Model::hasFreeMagnet() const
{
    for (std::size_t i = 0; i < config_.getMagnetCount(); ++i)
        if (const Magnet* shown = magnet(i); shown && !shown->busy)
            return true;
    return false;
}

const Model::Paper* Model::paper(std::size_t paperIndex) const
{
    // A failed check is reported and execution goes on, so the bound is tested again to return
    // null.
    ORB_CHECK_AS(paperIndex < papers_.size(), "paperIndex < papers_.size()");
    return paperIndex < papers_.size() ? &papers_[paperIndex] : nullptr;
}

const Model::Magnet* Model::magnet(std::size_t magnetIndex) const
{
    ORB_CHECK_AS(magnetIndex < magnets_.size(), "magnetIndex < magnets_.size()");
    return magnetIndex < magnets_.size() ? &magnets_[magnetIndex] : nullptr;
}

float Model::getPaperAngle(std::size_t paperIndex) const
{
    const Paper* shown = paper(paperIndex);
    return shown ? shown->angle : 0.0f;
}

void Model::setPaperAngle(std::size_t paperIndex, float angle)
{
    // The lookup returns a pointer to const, so it only proves the index and the write goes
    // through the list.
    if (paper(paperIndex))
        papers_[paperIndex].angle = angle;
}

bool Model::isPaperFixed(std::size_t paperIndex) const
{
    const Paper* shown = paper(paperIndex);
    return shown && shown->fixed;
}

void Model::setPaperFixed(std::size_t paperIndex, bool fixed)
{
    if (paper(paperIndex))
        papers_[paperIndex].fixed = fixed;
}

Vector3 Model::getMagnetPosition(std::size_t magnetIndex) const
{
    const Magnet* shown = magnet(magnetIndex);
    return shown ? shown->position : Vector3(0.0f, 0.0f, 0.0f);
}

void Model::setMagnetPosition(std::size_t magnetIndex, float x, float y)
{
    if (!magnet(magnetIndex))
        return;
    magnets_[magnetIndex].position.x = x;
    magnets_[magnetIndex].position.y = y;
}

bool Model::isMagnetBusy(std::size_t magnetIndex) const
{
    const Magnet* shown = magnet(magnetIndex);
    return shown && shown->busy;
}

void Model::setMagnetBusy(std::size_t magnetIndex, bool busy)
{
    if (magnet(magnetIndex))
        magnets_[magnetIndex].busy = busy;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // Saving and loading share this order, so changing it, or the order inside an item's
    // serialize, changes the record's layout.
    serializePlainContainer(arc, papers_);
    serializePlainContainer(arc, magnets_);
    arc % firstMagnetPickUpShown_ % firstPaperFallShown_ % firstEnterShown_;
}

void Model::resetImpl()
{
    firstMagnetPickUpShown_ = false;
    firstPaperFallShown_ = false;
    firstEnterShown_ = false;
    // The loops below append, so without clearing first a second reset would double both lists and
    // fitsConfig would no longer hold.
    papers_.clear();
    magnets_.clear();
    for (std::size_t i = 0; i < config_.getPaperCount(); ++i)
    {
        Paper& added = papers_.emplace_back();
        added.angle = config_.getPaperStartAngle(i).value_or(0.0f);
        added.fixed = config_.isPaperFixed(i).value_or(false);
    }
    // busy keeps its default of false, so each magnet starts free.
    for (std::size_t i = 0; i < config_.getMagnetCount(); ++i)
        magnets_.emplace_back().position = config_.getMagnetPosition(i);
}
}
