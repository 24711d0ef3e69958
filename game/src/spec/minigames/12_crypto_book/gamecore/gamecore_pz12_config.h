#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include "engine/internals/math/vector2.h"

#include <optional>
#include <string>

namespace Gamecore::Puzzles::CryptoBook
{
// Where the stencil starts, where it must lie and how near a drop snaps onto
// that place. Without a file, the stencil goes from (0, 0) to (300, 300)
// within 10 units.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz12_crypto_book";

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    const Vector2& getStart() const { return start_; }
    const Vector2& getTarget() const { return target_; }
    float getSnapDistance() const { return snapDistance_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    Vector2 start_{0.0f, 0.0f};
    Vector2 target_{300.0f, 300.0f};
    float snapDistance_ = 10.0f;
};
}
