#pragma once

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/particle/noise_function.h"

#include <cstdint>
#include <vector>

class Lightning;

// A value in [-1, 1) from a process-wide multiplicative generator, seeded from
// Random15 on first use; any thread may draw.
float randSymmetric();
// A value in (a, b] for a below b.
float randRange(float a, float b);
// Replaces the generator's state (tests).
void setRandSymmetricState(std::uint32_t state);

// Moves one inner bolt among a list of positions: shown at one for a random
// switch time, hidden for a random idle time, then shown at another, a random
// other one or, in cyclic mode, the next of a shuffled bag that holds every
// position once per cycle.
class RandomLightning : public SceneNode
{
public:
    struct Position
    {
        Vector2 source;
        Vector2 target;
        float z = 0.0f;
    };

    RandomLightning(Scene& scene, const CrcString& name, const NoiseFunction::Settings& noiseSettings);
    ~RandomLightning() override;

    SceneNode* cloneSelf(Scene& scene) const override;
    void preAnimate(float dt) override;
    void refresh() override;

    // The inner bolt; throws std::runtime_error when a copy has none.
    Lightning& getLightning();

    void addPosition(const Vector2& target, const Vector2& source, float z);
    const std::vector<Position>& getPositions() const { return positions_; }
    bool isCyclic() const { return cyclic_; }
    void setCyclic(bool cyclic);
    void setSwitchTimeRange(float min, float max)
    {
        switchTimeMin_ = min;
        switchTimeMax_ = max;
    }
    void setIdleTimeRange(float min, float max)
    {
        idleTimeMin_ = min;
        idleTimeMax_ = max;
    }
    float getSwitchTimer() const { return switchTimer_; }
    void setSwitchTimer(float seconds) { switchTimer_ = seconds; }
    float getIdleTimer() const { return idleTimer_; }
    unsigned getCurrentIndex() const { return current_; }
    const std::vector<unsigned>& getBag() const { return bag_; }

    // A time in (min, max]; the largest float (after a logged error) for an invalid range.
    float generateNextSwitchTimer() const;
    float generateIdleTimer() const;

private:
    RandomLightning(const RandomLightning& source, Scene& scene);

    void rebuildBag();
    void pickNextPosition();

    Lightning* inner_ = nullptr;
    std::vector<Position> positions_;
    bool cyclic_ = false;
    std::vector<unsigned> bag_;
    float switchTimeMin_ = 1.0f;
    float switchTimeMax_ = 1.0f;
    float idleTimeMin_ = 0.0f;
    float idleTimeMax_ = 0.0f;
    unsigned current_ = 0;
    float switchTimer_ = 1.0f;
    float idleTimer_ = 0.0f;
};
