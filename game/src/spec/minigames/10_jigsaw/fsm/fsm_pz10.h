#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/spec/location/location.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class SceneObject2d;

namespace Gamecore::Puzzles::Jigsaw
{
class Config;
class Model;
}

namespace FsmStates::LocationStates::Puzzles::Jigsaw
{
// The jigsaw on the screen: one object per piece in the section's scene, kept
// in step with the model, and the operations the play combines: finding the
// piece under the cursor, the depth layers, a batch's box and its confinement
// to the move area, turning a batch and joining pieces. It shows where a piece
// belongs, or that one must be turned, when the HUD asks for a hint.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>, public HintVfxCallback
{
public:
    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::HintRequested& event);
    void onHintVfxFlyFinished(std::int32_t hintId) override;

    Gamecore::Puzzles::Jigsaw::Model& model() const { return model_; }
    const Gamecore::Puzzles::Jigsaw::Config& config() const;
    SceneObject2d* getPieceObj(int index) const { return pieces_.at(index); }
    std::size_t getNumPieceObjs() const { return pieces_.size(); }

    void updateSceneFromModel();
    void updateModelFromScene();
    // Whether some piece lies in each cell of the drawing, a piece's middle
    // within half a cell of the cell's middle, locked or not.
    bool coversEveryCell() const;
    // The nearest piece hit at the point; on equal depths the lowest index.
    std::optional<int> findPieceByPos(int x, int y) const;
    void bringPieceBatchToFront(int index);
    void bringFreePiecesToFront();
    // Every depth onto the layers from the configured start, in their order.
    void normalizePieceDepths();
    // The box of the piece's batch and where the piece lies in it.
    void calcPieceBatchInfo(int index, Vector2& size, Vector2& offset) const;
    // Where the piece may go instead of wanted so that its batch's box stays
    // in the move area.
    Vector3 clampPieceBatchPosition(const Vector2& offset, const Vector3& wanted, const Vector2& size) const;
    // Turns the piece's batch one step about the point, in the model.
    void rotatePieceBatch(int index, const Vector3& point);
    void attachPieceToPiece(int first, int second);
    void attachPieceToWall(int index);

    // The batch last taken or turned, the taken piece first.
    std::vector<int>& lastMovedPieceBatch() { return lastMovedPieceBatch_; }
    // One of the configured sound names; an empty one plays nothing.
    void playSound(const std::string& name) const;

private:
    void setup();
    std::string textureName(int index, bool suffixed) const;
    void setPieceTexture(int index, bool suffixed);
    void updateRotateHint(float dt);
    // The point of the turned piece that stands for its unturned pivot.
    Vector2 rotateHintPoint(int index) const;
    void postHint(int index, std::map<std::int32_t, int>& hints);

    Gamecore::Puzzles::Jigsaw::Model& model_;
    std::vector<SceneObject2d*> pieces_;
    std::vector<int> lastMovedPieceBatch_;
    std::int32_t hintIdCounter_ = 0;
    std::map<std::int32_t, int> placeHints_;
    std::map<std::int32_t, int> rotateHints_;
    SceneObject2d* hintRotateObj_ = nullptr;
    ValueChanger<Vector1> hintRotateAlpha_;
    std::optional<float> hintRotateHoldTime_;
};
}
