/*
 * Advances a hunt for numbered symbols frame by frame and shows it on explore objects. While the
 * current location is a symbol location, update() tops up the symbol array, then, once the
 * section's view is up, draws the path threads, steps and shows the symbols, and runs the timed
 * scripts. A symbol's state hangs on animProgress_: a value from 0 to 1 puts it on the path, and
 * no value means it is off it. activeSymbolId_ ties the parts together, since while it is set no
 * other symbol can stop and onSymbolClick() accepts that id alone. Symbol ids double as indexes
 * into symbols_, so code that resizes or loads the array has to keep the two equal.
 */
#include "game/src/spec/ether/gamecore/ether.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/script_context.h"
#include "game/src/helpers/game_helpers.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/math/scalar_functions.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/random_lightning.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace Gamecore
{
namespace
{
const CrcString animatedNodeName("animated");
const CrcString activeFxNodeName("active_fx");
// Below the hide slots' own: a standing symbol's slot is the hint's first target.
constexpr std::int32_t nextSymbolHintPriority = 2;

constexpr const char* rightSound = "sound/sfx/ether/sfx_ether_symbol_right";
constexpr const char* wrongSound = "sound/sfx/ether/sfx_ether_symbol_wrong";
constexpr const char* stopsSound = "sound/sfx/ether/sfx_ether_symbol_stops";

// Names are short enough to stay within the strings' own buffer.
std::string numbered(const char* format, unsigned number)
{
    // Holds up to 31 characters, and snprintf cuts off a longer name. The format "smb_%02d" with 1
    // gives "smb_01".
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// A point of [lo, hi] drawn as the hunt has always drawn it.
float pointIn(float lo, float hi)
{
    // The half-width is negative here, so a positive draw lands in the lower half: for 0.2 and
    // 0.6, a draw of 0.5 gives 0.4 - 0.1 = 0.3. Swapping lo and hi would mirror the points that a
    // given random sequence yields.
    return (lo + hi) / 2.0f + randSymmetric() * (lo - hi) / 2.0f;
}

// Not a number (only a damaged record holds one) counts as 0.
float clamp01(float value)
{
    // std::clamp would hand a NaN back unchanged because comparisons with it are false, hence the
    // separate test.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}
}

// hurryTimer_ starts from cfg_, which works because cfg_ is declared before it in the class and so
// is constructed first.
Ether::Ether(Model& model) : model_(model), hurryTimer_(cfg_.hurryInterval_)
{
    // The pointer stays null when no set is configured or there is no manager, so users of
    // activeAnimSet_ test it first.
    if (!cfg_.activeAnimSet_.empty())
        if (AnimationSetMan* sets = AnimationSetMan::instance())
            activeAnimSet_ = sets->loadAnimationSet(cfg_.activeAnimSet_);
    centerFadeAnimSet_ = new AnimationSet<SceneNode>(CrcString("_ether_symbol_center_fade"));
    // The rate divides by 1 - centerFadeMinAlpha_, so a minimum of 1 has to be kept out. A minimum
    // of 0.75 gives a rate of 4.
    if (cfg_.centerFadeMinAlpha_ < 1.0f)
        Helpers::addLinearFadeOutAnimation(*centerFadeAnimSet_, 1.0f, 1.0f / (1.0f - cfg_.centerFadeMinAlpha_), 0.0f,
                                           3);
    else
        ORB_NOENTRY();
    threadFoundCounts_.assign(cfg_.numThreads_, 0);
}

// Blends from pathMinAlpha_ up to 1 by the share of the thread's symbols already found. With 5
// symbols per thread, 2 found and a minimum of 0.5, it is 0.4 + 0.6 * 0.5 = 0.7. A thread outside
// the counts, or zero symbols per thread, counts as nothing found and gives the minimum.
float Ether::getThreadBaseAlpha(std::uint32_t thread) const
{
    const std::uint32_t perThread = cfg_.symbolsPerThread();
    const float found =
        thread < threadFoundCounts_.size() && perThread ? float(threadFoundCounts_[thread]) / float(perThread) : 0.0f;
    return found + (1.0f - found) * cfg_.pathMinAlpha_;
}

// Both ends belong to the centre, and a symbol off the path is not in it. A true result therefore
// guarantees a progress value, which centerFadeTime() relies on. The id is not range-checked.
bool Ether::isSymbolInCenter(std::uint32_t id) const
{
    const std::optional<float>& progress = symbols_[id].animProgress_;
    return progress && *progress >= cfg_.startCenterProgress_ && *progress <= cfg_.endCenterProgress_;
}

bool Ether::isSymbolAtActiveProgress(std::uint32_t id) const
{
    const std::optional<float>& progress = symbols_[id].animProgress_;
    // Progress moves in frame-sized steps and would seldom equal activeProgress_ exactly, so 0.01
    // to either side counts as there.
    return progress && std::fabs(*progress - cfg_.activeProgress_) <= 0.01f;
}

bool Ether::isAnyOtherSymbolNearby(std::uint32_t id) const
{
    const std::optional<float>& progress = symbols_[id].animProgress_;
    ORB_CHECK_AS(progress, "symbols_[symbolId].animProgress_");
    if (!progress)
        return false;
    // Found symbols that are still fading out keep their progress and count as neighbours too. A
    // distance of exactly minDistance_ is not near.
    for (const EtherSymbol& other : symbols_)
        if (other.id_ != id && other.animProgress_ && std::fabs(*other.animProgress_ - *progress) < cfg_.minDistance_)
            return true;
    return false;
}

std::uint32_t Ether::countUnsolvedSymbols() const
{
    return std::uint32_t(
        std::count_if(symbols_.begin(), symbols_.end(), [](const EtherSymbol& s) { return !s.found_; }));
}

bool Ether::isSolved() const
{
    // The size test matters before the symbols exist: an empty array has no unsolved symbols and
    // would otherwise pass for a solved hunt.
    return symbols_.size() >= cfg_.quantity_ && countUnsolvedSymbols() == 0;
}

std::optional<std::uint32_t> Ether::findNextSymbolToCatch() const
{
    if (activeSymbolId_ || isSolved())
        return std::nullopt;
    std::optional<std::uint32_t> next;
    for (const EtherSymbol& symbol : symbols_)
    {
        const std::optional<float>& progress = symbol.animProgress_;
        // The same 0.01 tolerance as in isSymbolAtActiveProgress(), so a symbol that can still
        // stop this frame is not taken for one that has passed.
        if (symbol.found_ || !progress || *progress > cfg_.activeProgress_ + 0.01f)
            continue;
        // A centred symbol that lost its chance drifts through without stopping, so it cannot be
        // the next one.
        if (isSymbolInCenter(symbol.id_) && !symbol.canActivate_)
            continue;
        // The greatest remaining progress is the nearest to the stopping point. With
        // activeProgress_ at 0.5 and symbols at 0.2, 0.45 and 0.6, the last has passed and 0.45
        // wins.
        if (!next || *progress > *symbols_[*next].animProgress_)
            next = symbol.id_;
    }
    return next;
}

std::optional<std::size_t> Ether::findSymbolLocation(const LocationBase& location) const
{
    for (std::size_t i = 0; i < cfg_.symbolLocations_.size(); ++i)
        if (cfg_.symbolLocations_[i].name == location.getPath())
            return i;
    return std::nullopt;
}

void Ether::update(float dt)
{
    // Counted before the location checks, so the finish also comes when the player has left the
    // symbol locations.
    if (onFinishDelay_)
    {
        ORB_CHECK_AS(isSolved(), "isSolved()");
        *onFinishDelay_ -= dt;
        if (*onFinishDelay_ <= 0.0f)
        {
            // Cleared before the script runs, so the finish is no longer pending if the script
            // leads back into this object, and it runs once.
            onFinishDelay_.reset();
            runScript(cfg_.onFinishScript_);
        }
    }

    LocationBase* location = model_.findLocation(model_.getCurrentLocationName());
    if (!location || !location->isLoaded() || !findSymbolLocation(*location))
        return;
    LoggerPrefix prefix("Gamecore::Ether::update()");
    // Comes before the view checks, so the symbols get made even while the section has nothing to
    // show yet. updateScripts() also needs the array filled: an empty one would count as zero
    // unsolved symbols.
    refreshSymbolArray();

    Section* main = location->getMainSection();
    Sections::Explore* section = main ? main->getExplore() : nullptr;
    if (!section || !section->getResource() || !section->isLoaded())
        return;
    {
        // The loader thread publishes and tears views down under this lock.
        std::lock_guard lock(section->getViewLock());
        if (!section->isViewInited())
            return;
        updatePathThreads(*section, dt);
        // As the last frame left them: a symbol that stops now has its slot shown.
        const std::optional<std::uint32_t> next = findNextSymbolToCatch();
        for (EtherSymbol& symbol : symbols_)
        {
            stepSymbol(symbol, dt);
            showSymbol(*section, symbol, next == symbol.id_, dt);
        }
    }
    updateScripts(dt);
}

// A state that is returned has a root node, so callers use getRoot() without testing it.
Sections::ExploreObjectState* Ether::findShownState(Sections::Explore& section, const char* name) const
{
    Sections::ExploreObject* object = section.getObject(name);
    if (!object)
    {
        ORB_LOG_ERROR("object \"%s\" not found in section \"%s\"", name, section.getName().c_str());
        return nullptr;
    }
    Sections::ExploreObjectState* state = object->getCurrentStateIfStable();
    if (!state || !state->getRoot())
    {
        ORB_LOG_ERROR("object \"%s.%s\" has no current state", section.getName().c_str(), name);
        return nullptr;
    }
    return state;
}

void Ether::updatePathThreads(Sections::Explore& section, float dt)
{
    for (std::uint32_t thread = 0; thread < cfg_.numThreads_; ++thread)
    {
        // Thread 0 is drawn by the object "symbols_path_1". A thread without a shown state is
        // skipped along with its flash, which then waits where it was.
        Sections::ExploreObjectState* state = findShownState(section, numbered("symbols_path_%d", thread + 1).c_str());
        if (!state)
            continue;
        float alpha = getThreadBaseAlpha(thread);
        if (const auto found = threadFlashes_.find(thread); found != threadFlashes_.end())
        {
            ThreadFlash& flash = found->second;
            flash.alpha.update(dt);
            alpha = flash.alpha.current_.x;
            // A flash has two legs: up to the peak set by creditThread(), then back to the base
            // alpha. The base is read when the second leg starts, so it includes the finds made by
            // then. The entry is erased at the end of that leg, after its alpha was copied for
            // this frame.
            if (flash.alpha.isFinished(0.0f))
            {
                if (!flash.fadingBack)
                {
                    flash.fadingBack = true;
                    flash.alpha.setTarget(Vector1(getThreadBaseAlpha(thread)), false);
                    flash.alpha.speed(cfg_.strengthFadeBackSpeed_);
                }
                else
                {
                    threadFlashes_.erase(found);
                }
            }
        }
        state->getRoot()->setRenderableOpacityRecursive(alpha);
    }
}

void Ether::stepSymbol(EtherSymbol& symbol, float dt)
{
    // Once the wait is cleared the symbol is idle, and refreshSymbolArray() may send it along the
    // path again.
    if (symbol.reappearDelay_)
    {
        ORB_CHECK_AS(!symbol.animProgress_, "!symbol.animProgress_");
        *symbol.reappearDelay_ -= dt;
        if (*symbol.reappearDelay_ <= 0.0f)
            symbol.reappearDelay_.reset();
    }
    if (!symbol.animProgress_)
        return;
    // The active symbol stands still, so its progress is not advanced. activeTime_ goes on falling
    // below zero while the release is held back.
    if (isSymbolActive(symbol.id_))
    {
        activeTime_ -= dt;
        // A found symbol is let go by showAnimatedNode() when its fade ends, not here. A neighbour
        // closer than minDistance_ holds up the release even past maxDeactivationDelay_, so that
        // the symbol does not set off too close to it.
        if (symbol.found_ || activeTime_ > 0.0f || isAnyOtherSymbolNearby(symbol.id_))
            return;
        // Released when the active animation is back at its start, or at the latest after the delay.
        const float length = activeAnimSet_ ? activeAnimSet_->getLength() : 0.0f;
        // Without an active animation the length is 0 and so is intoCycle, which releases the
        // symbol as soon as its time is up and no neighbour is near.
        const float intoCycle = length > 0.0f ? Math::periodicMod(activeTime_, length) : 0.0f;
        if (intoCycle <= 0.01f || activeTime_ <= -cfg_.maxDeactivationDelay_)
            deactivate(symbol);
        return;
    }
    if (!symbol.found_)
        symbol.animProgress_ = clamp01(*symbol.animProgress_ + dt * cfg_.progressSpeed_);
    if (isSymbolInCenter(symbol.id_))
    {
        // A symbol that is in the centre while another one stands loses its chance for this pass,
        // even if the other is released before it reaches activeProgress_. Leaving the centre
        // gives the chance back.
        if (activeSymbolId_)
            symbol.canActivate_ = false;
    }
    else
    {
        symbol.canActivate_ = true;
        symbol.wasActive_ = false;
    }
    if (!activeSymbolId_ && isSymbolAtActiveProgress(symbol.id_))
    {
        // A symbol just released is still at activeProgress_. Without this test it would stop
        // again on the next frame.
        if (!symbol.canActivate_)
            return;
        ORB_CHECK_AS(!symbol.wasActive_, "!symbol.wasActive_");
        symbol.wasActive_ = true;
        // Set before showHiddenSymbols(), which reads it to choose the slot state of the active
        // symbol.
        activeSymbolId_ = symbol.id_;
        activeTime_ = cfg_.activeTime_;
        playSfx(stopsSound);
        showHiddenSymbols();
        return;
    }
    // The exact comparison works because clamp01() turns any overshoot into exactly 1.
    if (*symbol.animProgress_ == 1.0f)
    {
        symbol.animProgress_.reset();
        symbol.reappearDelay_ = cfg_.minReappearTime_;
    }
}

void Ether::deactivate(EtherSymbol& symbol)
{
    // Keeps the symbol from stopping again until it has left the centre. wasActive_ stays set
    // until then, so its effect node remains enabled and it gets no centre fade.
    symbol.canActivate_ = false;
    activeSymbolId_.reset();
    playSfx(wrongSound);
    hideHiddenSymbols();
}

// Gives the position in the centre fade, from 0 for no fade to 1 for the strongest, for symbols
// that cross the centre without a chance to stop. With the centre from 0.4 to 0.6 and
// activeProgress_ at 0.5, it is 0.5 at 0.45, 1 at 0.5 and 0.5 again at 0.55. An empty span gives 1
// instead of dividing by zero.
float Ether::centerFadeTime(const EtherSymbol& symbol) const
{
    if (!isSymbolInCenter(symbol.id_) || symbol.canActivate_ || symbol.wasActive_)
        return 0.0f;
    const float progress = *symbol.animProgress_;
    if (progress <= cfg_.activeProgress_)
    {
        const float span = cfg_.activeProgress_ - cfg_.startCenterProgress_;
        return span > 0.0f ? (progress - cfg_.startCenterProgress_) / span : 1.0f;
    }
    const float span = cfg_.endCenterProgress_ - cfg_.activeProgress_;
    return span > 0.0f ? 1.0f - (progress - cfg_.activeProgress_) / span : 1.0f;
}

void Ether::showSymbol(Sections::Explore& section, EtherSymbol& symbol, bool next, float dt)
{
    // Object names count from 1, so symbol 0 is shown by "smb_01".
    Sections::ExploreObjectState* state = findShownState(section, numbered("smb_%02d", symbol.id_ + 1).c_str());
    if (!state)
        return;
    const bool active = isSymbolActive(symbol.id_);
    const bool centre = isSymbolInCenter(symbol.id_);
    SceneNode& root = *state->getRoot();
    nodes_.clear();
    root.findAllNodes(animatedNodeName, nodes_);
    for (SceneNode* node : nodes_)
        showAnimatedNode(*node, symbol, active, dt);
    // Has to come before nodes_ is refilled below, since the hint follows the first animated node.
    offerHint(*state, nodes_.empty() ? nullptr : nodes_.front(), next);

    nodes_.clear();
    root.findAllNodes(activeFxNodeName, nodes_);
    // The effect node is enabled for a centred symbol that may still stop and for one that has
    // stopped, but it emits only while the symbol is active.
    const bool shown = (centre && symbol.canActivate_) || symbol.wasActive_;
    for (SceneNode* node : nodes_)
    {
        // Particles are cleared just when the node is switched, so it does not come back with old
        // ones and a running effect is left alone.
        if (shown != node->isEnabled())
        {
            ParticleMesh::clearParticlesRecursive(*node);
            node->setEnabled(shown);
        }
        ParticleMesh::setEmittingRecursive(*node, active);
    }
}

void Ether::showAnimatedNode(SceneNode& node, EtherSymbol& symbol, bool active, float dt)
{
    SceneNode::Controller& controller = node.getAnimationController();
    if (activeAnimSet_)
    {
        // The set is added on the first active frame and removed on the first inactive one. Adding
        // it on each frame would pile up instances and restart the animation.
        const bool held = controller.findAnimationSet(activeAnimSet_.get()) != nullptr;
        if (active && !held)
        {
            controller.addAnimationSet(activeAnimSet_->createInst(node, nullptr), 1.0f);
            controller.playAnimationSet(activeAnimSet_.get(), std::nullopt);
        }
        else if (!active && held)
        {
            controller.removeAnimationSet(activeAnimSet_.get());
        }
    }
    if (!controller.findAnimationSet(centerFadeAnimSet_.get()))
        controller.addAnimationSet(centerFadeAnimSet_->createInst(node, nullptr), 1.0f);

    const float fadeLength = centerFadeAnimSet_->getLength();
    if (symbol.found_)
    {
        // Once per node: a symbol of two such nodes fades twice as fast, as it always has.
        symbol.foundFade_ = clamp01(symbol.foundFade_ + cfg_.foundFadeOutSpeed_ * dt);
        controller.evaluateAnimation(centerFadeAnimSet_.get(), fadeLength * symbol.foundFade_);
        // The end of the fade takes the symbol off the path and, if it is the active one, frees
        // activeSymbolId_. Until then no other symbol can stop.
        if (symbol.animProgress_ && symbol.foundFade_ == 1.0f)
        {
            symbol.animProgress_.reset();
            if (isSymbolActive(symbol.id_))
            {
                activeSymbolId_.reset();
                activeTime_ = 0.0f;
            }
        }
    }
    else
    {
        controller.evaluateAnimation(centerFadeAnimSet_.get(), fadeLength * centerFadeTime(symbol));
    }

    node.setEnabled(symbol.animProgress_.has_value());
    if (!symbol.animProgress_)
        return;
    for (SceneNode::Controller::Slot& slot : controller.getSlots())
    {
        if (!slot)
            continue;
        const AnimationSet<SceneNode>& set = slot->instance->getSet();
        // These two sets keep their own time. The remaining ones are driven by path progress: at
        // 0.25, a set 8 long is put at time 2.
        if (&set == activeAnimSet_.get() || &set == centerFadeAnimSet_.get())
            continue;
        const float length = set.getLength();
        slot->instance->setTime(std::clamp(*symbol.animProgress_ * length, 0.0f, length));
    }
}

void Ether::offerHint(Sections::ExploreObjectState& state, SceneNode* picture, bool next)
{
    // Set on each call, so a symbol that is no longer next loses its priority.
    state.setHintBottlePriority(next ? std::optional<std::int32_t>(nextSymbolHintPriority) : std::nullopt);
    if (!next || !picture)
        return;
    // The animations were moved earlier in this frame, so the transforms above the picture are
    // brought up to date before its world position is read.
    picture->getScene().updateDirtyAncestors(*picture);
    if (SceneNode* locator = state.getLocator())
    {
        locator->setPosition(picture->getWorldPosition());
        locator->setDirty();
    }
}

void Ether::updateScripts(float dt)
{
    // During a cutscene both timers stand still and go on afterwards.
    if (model_.getCutscene().getName() || isSolved())
        return;
    // almostSolved_ latches, so the script's delay is started once, and from then on the hurry
    // script is no longer run.
    if (!almostSolved_ && countUnsolvedSymbols() <= cfg_.almostSolvedThreshold_)
    {
        ORB_CHECK_AS(!almostSolvedTimer_, "!almostSolvedTimer_");
        almostSolved_ = true;
        almostSolvedTimer_ = cfg_.almostSolvedDelay_;
    }
    if (almostSolvedTimer_)
    {
        ORB_CHECK_AS(almostSolved_, "almostSolved_");
        *almostSolvedTimer_ -= dt;
        if (*almostSolvedTimer_ <= 0.0f)
        {
            almostSolvedTimer_.reset();
            runScript(cfg_.almostSolvedScript_);
        }
    }
    if (almostSolved_)
        return;
    // While a symbol stands, the timer cannot fall much below this delay. With 3 left and a delay
    // of 10 it is lifted to 10 and held there, so the next hurry comes about 10 after the symbol
    // is let go; with 25 left it simply runs on.
    if (activeSymbolId_)
        hurryTimer_ = std::max(hurryTimer_, cfg_.hurryDelayAfterActiveSymbol_);
    hurryTimer_ -= dt;
    if (hurryTimer_ <= 0.0f && !activeSymbolId_)
    {
        hurryTimer_ = cfg_.hurryInterval_;
        runScript(cfg_.hurryScript_);
    }
}

// Brings symbols_ to the configured quantity and keeps up to numVisible_ symbols on the path.
// Newly made symbols are spread over its whole length at once, while later ones enter at the
// start, at most one per frame.
void Ether::refreshSymbolArray()
{
    if (isSolved())
        return;
    freshIds_.clear();
    if (symbols_.size() > cfg_.quantity_)
    {
        // Cutting the array can leave the active id or the timers out of step with it, which
        // fitToConfig() puts right.
        symbols_.resize(cfg_.quantity_);
        fitToConfig();
    }
    while (symbols_.size() < cfg_.quantity_)
    {
        freshIds_.push_back(std::uint32_t(symbols_.size()));
        symbols_.emplace_back(std::uint32_t(symbols_.size()));
    }

    pathProgresses_.clear();
    idleIds_.clear();
    for (std::uint32_t index = 0; index < symbols_.size(); ++index)
    {
        const EtherSymbol& symbol = symbols_[index];
        ORB_CHECK_AS(symbol.id_ == index, "symbols_[idx].id_ == idx");
        // The rest are sorted out here: an idle symbol is unfound, off the path, not waiting to
        // reappear and not fresh. Fresh ones left over by the spreading become idle on the next
        // update.
        if (symbol.animProgress_)
            pathProgresses_.push_back(*symbol.animProgress_);
        else if (!symbol.found_ && !symbol.reappearDelay_ &&
                 std::find(freshIds_.begin(), freshIds_.end(), index) == freshIds_.end())
            idleIds_.push_back(index);
    }
    // Sorted so that front() is the symbol nearest the start and spreadFreshSymbols() can walk
    // neighbouring pairs.
    std::sort(pathProgresses_.begin(), pathProgresses_.end());
    if (pathProgresses_.size() >= cfg_.numVisible_)
        return;

    if (!freshIds_.empty())
    {
        spreadFreshSymbols();
        return;
    }
    const float distance = cfg_.minDistance_;
    // A symbol enters at 0, so the nearest one must already be minDistance_ along.
    if (!idleIds_.empty() && (pathProgresses_.empty() || pathProgresses_.front() >= distance))
    {
        Random15::shuffle(idleIds_);
        symbols_[idleIds_.front()].animProgress_ = 0.0f;
    }
}

// Collects the free stretches that keep minDistance_ from the symbols on the path, then puts fresh
// symbols at random points in them. With symbols at 0.3 and 0.7 and a distance of 0.1, the
// stretches are 0 to 0.2, 0.8 to 1 and 0.4 to 0.6. It stops early when no stretch is left, so
// fewer symbols than there is room for may be placed.
void Ether::spreadFreshSymbols()
{
    const float d = cfg_.minDistance_;
    gaps_.clear();
    if (pathProgresses_.empty())
    {
        gaps_.emplace_back(0.0f, 1.0f);
    }
    else
    {
        if (d <= pathProgresses_.front())
            gaps_.emplace_back(0.0f, pathProgresses_.front() - d);
        if (pathProgresses_.back() + d <= 1.0f)
            gaps_.emplace_back(pathProgresses_.back() + d, 1.0f);
        for (std::size_t i = 1; i < pathProgresses_.size(); ++i)
            if (pathProgresses_[i - 1] + d <= pathProgresses_[i] - d)
                gaps_.emplace_back(pathProgresses_[i - 1] + d, pathProgresses_[i] - d);
    }
    Random15::shuffle(freshIds_);
    // A loaded record may hold more on the path than are shown now.
    const std::size_t room = cfg_.numVisible_ > pathProgresses_.size() ? cfg_.numVisible_ - pathProgresses_.size() : 0;
    const std::size_t count = std::min(freshIds_.size(), room);
    for (std::size_t k = 0; k < count && !gaps_.empty(); ++k)
    {
        const std::size_t pick = std::size_t(Random15::next()) % gaps_.size();
        // Copied rather than referenced, because the erase and the additions below would
        // invalidate a reference into gaps_.
        const auto [lo, hi] = gaps_[pick];
        const float p = pointIn(lo, hi);
        symbols_[freshIds_[k]].animProgress_ = p;
        gaps_.erase(gaps_.begin() + std::ptrdiff_t(pick));
        // Both pieces move inward by d at their outer ends too, as the hunt always spread them.
        if (lo + d <= p - d)
            gaps_.emplace_back(lo + d, p - d);
        // Choosing 0.5 out of 0 to 1 with a distance of 0.1 leaves 0.1 to 0.4 and 0.6 to 0.9.
        if (p + d <= hi - d)
            gaps_.emplace_back(p + d, hi - d);
    }
}

void Ether::onSymbolClick(std::uint32_t id)
{
    if (!activeSymbolId_)
        return;
    ORB_CHECK_AS(!isSolved(), "!isSolved()");
    // A wrong pick costs nothing but the sound: the active symbol stays and its time runs on.
    if (id != *activeSymbolId_ || *activeSymbolId_ >= symbols_.size())
    {
        playSfx(wrongSound);
        return;
    }
    playSfx(rightSound);
    // activeSymbolId_ is kept here, since the symbol still has to fade out in its place.
    symbols_[id].found_ = true;
    hideHiddenSymbols();
    creditThread();
    if (isSolved())
    {
        ORB_CHECK_AS(!onFinishDelay_, "!onFinishDelay_");
        onFinishDelay_ = cfg_.onFinishDelay_;
    }
}

// Credits the find to a random thread that still lacks symbols and starts its flash. The symbol's
// own id plays no part in the choice.
void Ether::creditThread()
{
    const std::uint32_t perThread = cfg_.symbolsPerThread();
    unfinishedThreads_.clear();
    for (std::uint32_t thread = 0; thread < threadFoundCounts_.size(); ++thread)
        if (threadFoundCounts_[thread] < perThread)
            unfinishedThreads_.push_back(thread);
    // Only a configuration changed under a running hunt leaves every thread finished.
    ORB_CHECK_AS(!unfinishedThreads_.empty(), "!unfinishedThreadIndexes_.empty()");
    if (unfinishedThreads_.empty())
        return;
    Random15::shuffle(unfinishedThreads_);
    const std::uint32_t thread = unfinishedThreads_.front();
    // Read before the count goes up, so a new flash starts from the alpha the thread shows now.
    // With 5 per thread, a minimum of 0.5 and a flash addition of 0.3, a third find starts at 0.7
    // and peaks at 0.8 + 0.3, cut to 1.
    const float before = getThreadBaseAlpha(thread);
    ++threadFoundCounts_[thread];
    const float peak = clamp01(getThreadBaseAlpha(thread) + cfg_.strengthFlashAddition_);
    if (const auto found = threadFlashes_.find(thread); found != threadFlashes_.end())
    {
        // A flash still running turns towards the new peak instead of being replaced, which avoids
        // a jump in the thread's alpha.
        found->second.alpha.setTarget(Vector1(peak), false);
        found->second.alpha.speed(cfg_.strengthFlashSpeed_);
        found->second.fadingBack = false;
    }
    else
    {
        threadFlashes_.emplace(
            thread,
            ThreadFlash{ValueChanger<Vector1>(Vector1(before), Vector1(peak), cfg_.strengthFlashSpeed_), false});
    }
}

// A location that exists but is not loaded, or has no explore section, gives null and the same log
// message as an unknown one.
Sections::Explore* Ether::findSymbolSection(const EtherConfig::SymbolLocation& place) const
{
    LocationBase* location = model_.findLocation(place.name);
    Section* main = location && location->isLoaded() ? location->getMainSection() : nullptr;
    Sections::Explore* section = main ? main->getExplore() : nullptr;
    if (!section)
        ORB_LOG_ERROR("location '%s' not found", place.name.c_str());
    return section;
}

void Ether::gotoState(Sections::Explore& section, const std::string& object, const std::string& state)
{
    // Forced: a running transfer is cut short.
    if (Sections::ExploreObject* found = section.getObject(object))
        found->gotoState(state, true);
    else
        ORB_LOG_ERROR("object \"%s\" not found", object.c_str());
}

void Ether::showHiddenSymbols()
{
    ORB_CHECK_AS(activeSymbolId_, "activeSymbolId_");
    LoggerPrefix prefix("Gamecore::Ether::showHiddenSymbols()");
    for (const EtherConfig::SymbolLocation& place : cfg_.symbolLocations_)
    {
        LoggerPrefix locationPrefix("location \"%s\"", place.name.c_str());
        Sections::Explore* section = findSymbolSection(place);
        if (!section)
            continue;
        // The slot indexes are shuffled and handed out from the back, so no two symbols share a
        // slot. The location needs at least as many slots as it has unfound symbols; when they run
        // out, the remaining symbols are not shown.
        std::vector<std::uint32_t> slots(place.numSymbolHideSlots);
        for (std::uint32_t i = 0; i < slots.size(); ++i)
            slots[i] = i;
        Random15::shuffle(slots);
        // Ids past the symbols are skipped: a reload may have shrunk the hunt.
        for (std::uint32_t id = place.symbolIdMin; id <= place.symbolIdMax && id < symbols_.size(); ++id)
        {
            ORB_CHECK_AS(symbols_[id].id_ == id, "symbols_[idxSymbol].id_ == idxSymbol");
            if (symbols_[id].found_)
                continue;
            ORB_CHECK_AS(!slots.empty(), "!slotIndexes.empty()");
            if (slots.empty())
                break;
            const std::uint32_t slot = slots.back();
            slots.pop_back();
            // Slots and symbols both count from 1 in names: active symbol 6 in slot 2 puts
            // "smb_slot_03" into "active_07".
            gotoState(*section, numbered("smb_slot_%02d", slot + 1),
                      numbered(isSymbolActive(id) ? "active_%02d" : "visible_%02d", id + 1));
        }
        gotoState(*section, "to_other_side", "active_with_hint");
    }
}

void Ether::hideHiddenSymbols()
{
    LoggerPrefix prefix("Gamecore::Ether::hideHiddenSymbols()");
    for (const EtherConfig::SymbolLocation& place : cfg_.symbolLocations_)
    {
        LoggerPrefix locationPrefix("location \"%s\"", place.name.c_str());
        Sections::Explore* section = findSymbolSection(place);
        if (!section)
            continue;
        // Which slots were used is not remembered, so the whole range is made invisible.
        for (std::uint32_t slot = 0; slot < place.numSymbolHideSlots; ++slot)
            gotoState(*section, numbered("smb_slot_%02d", slot + 1), "invisible");
        gotoState(*section, "to_other_side", "active");
    }
}

void Ether::playSfx(const char* id)
{
    LocationBase* location = model_.findLocation(model_.getCurrentLocationName());
    ORB_CHECK_AS(location, "model_.getLastEnteredLocation()");
    ORB_CHECK_AS(!location || !location->isLoaded() || !location->getMainSection() ||
                     location->getMainSection()->isLoaded(),
                 "model_.getLastEnteredLocation()->getMainSection().areResourcesLoaded()");
    // The id goes between the Lua quotes as it stands, so it must hold no quote or backslash. The
    // sound constants above meet this.
    model_.getScriptContext().executeLuaScriptFromString(std::string("playSfx(\"") + id + "\")");
}

void Ether::runScript(const std::string& reference)
{
    // An empty reference in the configuration means there is no script to run.
    if (!reference.empty())
        model_.getScriptContext().executeLuaScriptReference(reference);
}

void Ether::reset()
{
    // With the array empty, the next refreshSymbolArray() makes fresh symbols and spreads them
    // along the path.
    symbols_.clear();
    activeSymbolId_.reset();
    activeTime_ = 0.0f;
    threadFoundCounts_.assign(cfg_.numThreads_, 0);
    onFinishDelay_.reset();
}

void Ether::skip()
{
    if (isSolved())
        return;
    // Before the first update in a symbol location there is nothing to find yet: make the symbols.
    while (symbols_.size() < cfg_.quantity_)
        symbols_.emplace_back(std::uint32_t(symbols_.size()));
    if (activeSymbolId_)
    {
        activeSymbolId_.reset();
        activeTime_ = 0.0f;
        hideHiddenSymbols();
    }
    for (EtherSymbol& symbol : symbols_)
    {
        symbol.found_ = true;
        symbol.wasActive_ = true;
        // Without this, a symbol at activeProgress_ would stop and become active on the next step,
        // although it is found.
        symbol.canActivate_ = false;
    }
    // The threads go straight to their full count without flashes.
    threadFoundCounts_.assign(cfg_.numThreads_, cfg_.symbolsPerThread());
    onFinishDelay_ = cfg_.onFinishDelay_;
}

// Does not change the number of symbols; refreshSymbolArray() cuts or fills the array.
void Ether::fitToConfig()
{
    const std::uint32_t perThread = cfg_.symbolsPerThread();
    threadFoundCounts_.resize(cfg_.numThreads_, 0);
    for (std::uint32_t& count : threadFoundCounts_)
        count = std::min(count, perThread);
    for (std::uint32_t index = 0; index < symbols_.size(); ++index)
    {
        EtherSymbol& symbol = symbols_[index];
        // Ids are rewritten from the position because the rest of the code uses them as indexes.
        symbol.id_ = index;
        if (symbol.animProgress_)
            symbol.animProgress_ = clamp01(*symbol.animProgress_);
        symbol.foundFade_ = clamp01(symbol.foundFade_);
        // On its path it waits for nothing; a wait that is no number would never end.
        if (symbol.animProgress_ || (symbol.reappearDelay_ && !std::isfinite(*symbol.reappearDelay_)))
            symbol.reappearDelay_.reset();
    }
    if (activeSymbolId_ && *activeSymbolId_ >= symbols_.size())
    {
        activeSymbolId_.reset();
        activeTime_ = 0.0f;
    }
    // Timers that are no number never run out: they start over.
    if (!std::isfinite(activeTime_))
        activeTime_ = 0.0f;
    if (!std::isfinite(hurryTimer_))
        hurryTimer_ = cfg_.hurryInterval_;
    // The timer runs only once the hunt is almost solved.
    if (almostSolvedTimer_ && !almostSolved_)
        almostSolvedTimer_.reset();
    if (almostSolvedTimer_ && !std::isfinite(*almostSolvedTimer_))
        almostSolvedTimer_ = cfg_.almostSolvedDelay_;
    // Only a solved hunt has its finish coming.
    if (onFinishDelay_ && !isSolved())
        onFinishDelay_.reset();
    else if (onFinishDelay_ && !std::isfinite(*onFinishDelay_))
        onFinishDelay_ = cfg_.onFinishDelay_;
    // Flashes are not saved; one for a thread that is gone would never be drawn.
    std::erase_if(threadFlashes_, [this](const auto& entry) { return entry.first >= cfg_.numThreads_; });
}

void Ether::serialize(SerializeArchive& arc)
{
    // Saving and loading share the one sequence below, so moving or adding a field changes the
    // record and makes existing ones unreadable.
    if (arc.isLoading())
        symbols_.clear();
    serializePlainContainer(arc, symbols_);
    serializeOptional(arc, activeSymbolId_);
    arc % activeTime_;
    serializePlainContainer(arc, threadFoundCounts_);
    arc % hurryTimer_ % almostSolved_;
    serializeOptional(arc, almostSolvedTimer_);
    serializeOptional(arc, onFinishDelay_);
    // Has to wait until the whole record is read, since it checks fields against each other, such
    // as the active id against the symbols and the finish delay against the solved state.
    if (arc.isLoading())
        fitToConfig();
}
}
