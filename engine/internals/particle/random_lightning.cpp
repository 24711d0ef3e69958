/*
 * Shows one lightning bolt that jumps among a list of positions. Each animation step runs down the
 * idle or switch timer and picks the next position when due; refresh then hands that position to
 * the child bolt and shows it once the idle time is over. The timers draw from a random source
 * shared by all threads.
 */
#include "engine/internals/particle/random_lightning.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/particle/lightning.h"

#include <atomic>
#include <bit>
#include <limits>
#include <stdexcept>
#include <utility>

namespace
{
// The low 32 bits are the state, the bit above marks it seeded. Atomic:
// loader threads draw too, building lightning for a scene.
constexpr std::uint64_t seeded = std::uint64_t(1) << 32;
std::atomic<std::uint64_t> symmetricState{0};

std::uint64_t following(std::uint64_t current)
{
    // An unseeded state takes its start from Random15, so the seed is fetched only when the first
    // number is wanted.
    const std::uint32_t state = (current & seeded) != 0 ? std::uint32_t(current) : std::uint32_t(Random15::next());
    return seeded | std::uint32_t(state * 16807u);
}
} // namespace

float randSymmetric()
{
    std::uint64_t current = symmetricState.load(std::memory_order_relaxed);
    std::uint64_t next = following(current);
    // A failed exchange reloads current, so the next state is worked out from the other thread's
    // result and no step is handed out twice. Relaxed order is enough, as the atomic guards no
    // other data.
    while (!symmetricState.compare_exchange_weak(current, next, std::memory_order_relaxed))
        next = following(current);
    // The top 23 bits as the mantissa of a float in [2, 4).
    return std::bit_cast<float>((std::uint32_t(next) >> 9) | 0x40000000u) - 3.0f;
}

// The ends are mirrored: -1 gives b and values near 1 approach a. For a = 1 and b = 3, a draw of
// 0.5 gives 1.5.
float randRange(float a, float b)
{
    return randSymmetric() * (a - b) / 2.0f + (a + b) / 2.0f;
}

void setRandSymmetricState(std::uint32_t state)
{
    // The next draw returns the successor of this state, not the state itself.
    symmetricState.store(seeded | state, std::memory_order_relaxed);
}

RandomLightning::RandomLightning(Scene& scene, const CrcString& name, const NoiseFunction::Settings& noiseSettings)
    : SceneNode(scene, name)
{
    inner_ = Lightning::create(scene, noiseSettings, CrcString(""));
    attachChild(*inner_);
    // Stays hidden until addPosition gives it a place.
    inner_->setEnabled(false);
}

// The bolt pointer is not taken over, since it names the source's child; getLightning() looks up
// the copy's own.
RandomLightning::RandomLightning(const RandomLightning& source, Scene& scene)
    : SceneNode(source, scene), positions_(source.positions_), cyclic_(source.cyclic_), bag_(source.bag_),
      switchTimeMin_(source.switchTimeMin_), switchTimeMax_(source.switchTimeMax_), idleTimeMin_(source.idleTimeMin_),
      idleTimeMax_(source.idleTimeMax_), current_(source.current_), switchTimer_(source.switchTimer_),
      idleTimer_(source.idleTimer_)
{
}

RandomLightning::~RandomLightning() = default;

SceneNode* RandomLightning::cloneSelf(Scene& scene) const
{
    return new RandomLightning(*this, scene);
}

Lightning& RandomLightning::getLightning()
{
    if (inner_)
        return *inner_;
    // A copy finds its bolt among the copied children.
    for (SceneNode& child : getChildren())
        if (auto* lightning = dynamic_cast<Lightning*>(&child))
        {
            inner_ = lightning;
            return *inner_;
        }
    ORB_NOENTRY();
    throw std::runtime_error("RandomLightning: can't find inner node! bad clone?");
}

void RandomLightning::addPosition(const Vector2& target, const Vector2& source, float z)
{
    // The parameters come target first, but the entry is filled source first.
    positions_.push_back({source, target, z});
    rebuildBag();
    pickNextPosition();
    getLightning().setEnabled(true);
}

void RandomLightning::setCyclic(bool cyclic)
{
    cyclic_ = cyclic;
    rebuildBag();
    pickNextPosition();
}

// The bag holds indices into positions_, so it is rebuilt whenever the list or the mode changes.
// Outside cyclic mode it stays empty, which sends pickNextPosition() to its random pick.
void RandomLightning::rebuildBag()
{
    bag_.clear();
    if (!cyclic_)
        return;
    for (unsigned i = 0; i < positions_.size(); ++i)
        bag_.push_back(i);
    Random15::shuffle(bag_);
}

void RandomLightning::pickNextPosition()
{
    if (positions_.empty())
    {
        current_ = 0;
        return;
    }
    if (bag_.empty())
        rebuildBag();
    if (!bag_.empty())
    {
        // Each position comes up once per round: a bag of 2, 0, 1 yields 2 and keeps 0, 1. A new
        // round may open with the position that closed the last.
        current_ = bag_.front();
        bag_.erase(bag_.begin());
        return;
    }
    std::vector<unsigned> others;
    // With three positions and current 1, the candidates are 0 and 2. A lone position stays a
    // candidate, so front() has an element.
    for (unsigned i = 0; i < positions_.size(); ++i)
        if (i != current_ || positions_.size() == 1)
            others.push_back(i);
    Random15::shuffle(others);
    current_ = others.front();
}

float RandomLightning::generateNextSwitchTimer() const
{
    if (switchTimeMax_ >= switchTimeMin_ && switchTimeMax_ > 0.0f)
        return randRange(switchTimeMin_, switchTimeMax_);
    ORB_LOG_ERROR("%s::generateNextSwitchTimer(): invalid switch time min/max: %f, %f", "RandomLightning",
                  double(switchTimeMin_), double(switchTimeMax_));
    // Puts the next switch practically out of reach.
    return std::numeric_limits<float>::max();
}

float RandomLightning::generateIdleTimer() const
{
    // Unlike the switch time, a maximum of 0 is valid: with both limits 0 there is no pause.
    if (idleTimeMax_ >= idleTimeMin_ && idleTimeMax_ >= 0.0f)
        return randRange(idleTimeMin_, idleTimeMax_);
    ORB_LOG_ERROR("%s::generateIdleTimer(): invalid idle time min/max: %f, %f", "RandomLightning", double(idleTimeMin_),
                  double(idleTimeMax_));
    return std::numeric_limits<float>::max();
}

void RandomLightning::preAnimate(float dt)
{
    if (positions_.empty())
        return;
    // The switch timer stands still while the bolt is idle.
    if (idleTimer_ > 0.0f)
    {
        idleTimer_ -= dt;
        return;
    }
    switchTimer_ -= dt;
    if (switchTimer_ > 0.0f)
        return;
    pickNextPosition();
    const float switchTime = generateNextSwitchTimer();
    // Adding keeps the overshoot: a timer at -0.03 plus a new time of 0.5 leaves 0.47.
    switchTimer_ += switchTime;
    // At most one switch an update: a frame longer than the whole new switch
    // time does not carry its excess over.
    if (switchTimer_ <= 0.0f)
        switchTimer_ = switchTime;
    idleTimer_ = generateIdleTimer();
}

void RandomLightning::refresh()
{
    if (!positions_.empty())
    {
        Lightning& lightning = getLightning();
        const Position& position = positions_[current_];
        lightning.setSource(position.source);
        lightning.setTarget(position.target);
        lightning.setPosition(Vector3(0.0f, 0.0f, position.z));
        lightning.setDirty();
        // Hidden during the pause, though the next position is already set.
        lightning.setEnabled(idleTimer_ <= 0.0f);
    }
    SceneNode::refresh();
}
