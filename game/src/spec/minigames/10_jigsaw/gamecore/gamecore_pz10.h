#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/serializable.h"
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10_config.h"
#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10_deal_generator.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::Jigsaw
{
// The model's registration under "jigsaw".
const PuzzleDescBase& registration();

// Where every piece of the drawing lies, how far it is turned, whether it is
// locked in the frame and which pieces are attached to each other. Attached
// pieces form a batch that moves and turns as one; pieces join when they come
// within the threshold of their solved offset, and a batch that reaches the
// frame, or a locked neighbour, locks there.
class Model : public PuzzleModel
{
public:
    class Piece final : public Serializable
    {
    public:
        void serialize(SerializeArchive& arc) override;

        // x and y of the pivot in scene units; z the depth, nearer when smaller.
        Vector3 position_;
        // Whole degrees, a multiple of the step below 360.
        std::int32_t angle_ = 0;
        bool locked_ = false;
    };

    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // Every piece at its place, unturned and, with walls, locked; the joins
    // are left to be made.
    void skip() override;
    Config& getConfig() override { return cfg_; }
    const Config& getConfig() const { return cfg_; }
    // As many pieces and attachment lists as configured, angles the step
    // reaches, finite positions, attachments naming later pieces.
    bool fitsConfig() const override;

    std::size_t getNumPieces() const { return pieces_.size(); }
    bool isPieceLocked(int index) const { return pieces_.at(index).locked_; }
    int getPieceRotationAngle(int index) const { return pieces_.at(index).angle_; }
    const Vector3& getPiecePosition(int index) const { return pieces_.at(index).position_; }
    void setPieceRotationAngle(int index, int angle) { pieces_.at(index).angle_ = angle; }
    void setPiecePosition(int index, const Vector3& position) { pieces_.at(index).position_ = position; }
    // Locking without walls is a failed check; the piece is locked all the same.
    void lockPiece(int index);
    bool isRandomized() const { return randomized_; }

    // Configured neighbours at the same angle (0 with extra textures) lying
    // within the threshold of their solved offset.
    bool arePiecesAttachable(int first, int second) const;
    // A frame piece, unturned, within the threshold of its solved place.
    bool isPieceAttachableToWall(int index) const;
    // Each attachable neighbour and each piece attachable to the wall counts
    // (a pair twice, once from each side).
    unsigned countPossibleAttachments() const;
    bool arePiecesAttached(int first, int second) const;
    void attachPieces(int first, int second);
    // Appends the piece, then the rest of its batch depth first.
    void getPieceBatch(int index, std::vector<int>& batch) const;
    // Moves movable's batch to its solved offset from fixed, all on fixed's depth.
    void snapPieceToPiece(int movable, int fixed);
    // Moves the piece's batch so that the piece lies at its solved place.
    void snapPieceToWall(int index);
    // Whether the piece's batch holds a frame piece or borders a locked piece.
    bool canPieceBeLocked(int index) const;
    // Deals the start layout until no piece is attachable; returns the deals made.
    unsigned randomize();

    // The turn of a piece object at that angle.
    static Vector3 rotateOffset(const Vector3& offset, int angle);

    // The most deals randomize makes: a layout whose pieces always come out
    // attachable keeps the last.
    static constexpr unsigned maxDeals = 100;

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    void dealOnce();
    void moveBatch(int index, float dx, float dy, const std::optional<float>& depth);

    Config cfg_;
    bool randomized_ = false;
    std::vector<Piece> pieces_;
    // Entry i: the larger index of every piece attached to piece i.
    std::vector<std::vector<std::uint32_t>> attachments_;
    DealGenerator dealGenerator_;
};
}
