#pragma once

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/math/vector2.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Gamecore::Puzzles::Shuffle
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::Shuffle
{
// The shuffle's play over its model, as data the scene mirrors: where each
// figure is shown (sliding toward its cell at 15 cells a second), whether it
// is shown and how opaque, the figure being dragged cell by cell one axis at
// a time, the hint that takes the largest obstacle off, and the fades.
class ShufflePlay
{
public:
    enum class Sound
    {
        Take,
        Put,
        Moving,
        Right
    };

    class Listener
    {
    public:
        // Answers the played sound's id.
        virtual int playSound(Sound sound) = 0;
        virtual bool isSoundPlaying(int id) const = 0;
        // Told once a drag when the dragged figure meets something in its way.
        virtual void onBlocked() = 0;

    protected:
        ~Listener() = default;
    };

    struct FigureView
    {
        // Column and row at which the figure is shown, in cells.
        ValueChanger<Vector1> slideX;
        ValueChanger<Vector1> slideY;
        bool shown = true;
        float opacity = 1.0f;
    };

    struct FigureFade
    {
        std::int32_t figure = 0;
        float delay = 0.0f;
        float fadeOut = 0.0f;
        bool comesBack = false;
        float fadeIn = 0.0f;
    };

    static constexpr float slideSpeed = 15.0f;

    // Takes the disabled figures off the board and writes the others in.
    ShufflePlay(Gamecore::Puzzles::Shuffle::Model& model, Listener& listener);

    void update(float dt);

    // While a hint flies or a figure fades the mouse does nothing.
    bool acceptsMouse() const { return !hintInFlight_ && fades_.empty(); }
    bool isDragging() const { return draggedFigure_.has_value(); }
    // Takes the figure the cursor pressed on.
    void take(std::int32_t figure, const Vector2& mouse);
    // Drops the dragged figure on its cell.
    void drop();
    // The dragged figure follows the cursor as far as it fits.
    void updateMove(const Vector2& mouse);

    // The largest shown obstacle (the higher number among equals), or none.
    std::optional<std::int32_t> chooseHintFigure() const;
    // The figure leaves the board now and fades once the hint has arrived.
    void startHint(std::int32_t figure);
    void onHintArrived(std::int32_t figure);

    // The model's skip; obstacles fade out, solution figures fade over to their cells.
    void skip();

    bool isFigureFading(std::int32_t figure) const;
    bool isAnyFigureSliding() const;
    const std::vector<FigureView>& getViews() const { return figureViews_; }
    const std::vector<FigureFade>& getFades() const { return fades_; }
    bool isHintInFlight() const { return hintInFlight_; }

private:
    struct DraggedFigure
    {
        Vector2 mouseStart;
        std::int32_t figure = 0;
        bool blocked = false;
    };

    // One axis of a drag; false when the slide of the other axis still moves.
    void dragAlong(bool horizontal, const Vector2& mouse);
    void updateFades(float dt);
    void placeAtModelCell(std::int32_t figure, bool jump);

    Gamecore::Puzzles::Shuffle::Model& model_;
    Listener& listener_;
    std::vector<FigureView> figureViews_;
    std::optional<DraggedFigure> draggedFigure_;
    std::vector<FigureFade> fades_;
    bool hintInFlight_ = false;
    int movingSound_ = 0;
    int rightSound_ = 0;
};
}
