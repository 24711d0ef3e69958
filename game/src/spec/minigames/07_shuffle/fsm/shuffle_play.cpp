/*
 * Moves figures over the model's board in whole cells and keeps apart from that how they look
 * meanwhile. A drag runs take, updateMove and drop; its steps change the model at once, and the
 * views then slide after it. A hint runs startHint and, when its effect lands, onHintArrived,
 * which queues a fade; a skip queues fades for the figures still shown. update advances the slides
 * and then the fades, and the mouse is accepted again only when no hint is flying and the list of
 * fades is empty.
 */
#include "game/src/spec/minigames/07_shuffle/fsm/shuffle_play.h"

#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07.h"

#include <algorithm>
#include <cmath>

namespace FsmStates::LocationStates::Puzzles::Shuffle
{
namespace
{
using Gamecore::Puzzles::Shuffle::Config;
using Gamecore::Puzzles::Shuffle::FigurePos;

// Both arrived and on a whole cell: a slide at 1.4 on its way to 2 is not at rest.
bool atRest(const ValueChanger<Vector1>& slide)
{
    return slide.current_.x == slide.target_.x && slide.target_.x == std::floor(slide.target_.x);
}

float share(float left, float duration)
{
    // The part of the duration still left, held within 0 and 1 because a frame may overshoot:
    // -0.02 left gives 0. A duration of zero also gives 0 instead of a division by zero.
    return duration > 0.0f ? std::clamp(left / duration, 0.0f, 1.0f) : 0.0f;
}
}

ShufflePlay::ShufflePlay(Gamecore::Puzzles::Shuffle::Model& model, Listener& listener)
    : model_(model), listener_(listener)
{
    for (const FigurePos& p : model_.figurePositions_)
    {
        figureViews_.push_back({ValueChanger<Vector1>(Vector1(float(p.x)), Vector1(float(p.x)), slideSpeed),
                                ValueChanger<Vector1>(Vector1(float(p.y)), Vector1(float(p.y)), slideSpeed)});
    }
    // The removals come before the writing in below, so the board ends up with what applyFigure
    // put there for the figures still in play.
    for (std::size_t k = 0; k < model_.disabledFigures_.size(); ++k)
    {
        const std::int32_t i = model_.getDisabledFigureIndex(k);
        // A disabled entry that matches no figure is skipped, since the number indexes views and
        // positions.
        if (i < 0 || std::size_t(i) >= figureViews_.size())
            continue;
        removeFigure(model_.board_, model_.getMask(i), model_.figurePositions_[i]);
        figureViews_[i].shown = false;
    }
    for (std::int32_t i = 0; i < std::int32_t(figureViews_.size()); ++i)
    {
        if (!model_.isFigureDisabled(i))
            applyFigure(model_.board_, model_.getMask(i), model_.figurePositions_[i], i);
    }
}

void ShufflePlay::update(float dt)
{
    for (FigureView& view : figureViews_)
    {
        view.slideX.update(dt);
        view.slideY.update(dt);
    }
    updateFades(dt);
}

void ShufflePlay::take(std::int32_t figure, const Vector2& mouse)
{
    // The cursor's position, not the figure's, is the zero point of the drag. A fresh record also
    // clears the blocked flag, so each drag can report an obstacle anew.
    draggedFigure_ = DraggedFigure{mouse, figure, false};
    listener_.playSound(Sound::Take);
}

void ShufflePlay::drop()
{
    if (!draggedFigure_)
        return;
    // The steps already changed the model during the drag, so dropping decides nothing about the
    // cell; it only lets the view finish its slide there.
    placeAtModelCell(draggedFigure_->figure, false);
    listener_.playSound(Sound::Put);
    draggedFigure_.reset();
}

void ShufflePlay::placeAtModelCell(std::int32_t figure, bool jump)
{
    const FigurePos& p = model_.figurePositions_[figure];
    figureViews_[figure].slideX.setTarget(Vector1(float(p.x)), jump);
    figureViews_[figure].slideY.setTarget(Vector1(float(p.y)), jump);
}

void ShufflePlay::updateMove(const Vector2& mouse)
{
    ORB_CHECK(draggedFigure_);
    if (!draggedFigure_)
        return;
    const FigureView& view = figureViews_[draggedFigure_->figure];
    // An axis may move only while the other one rests, which keeps a figure from being shown
    // cutting a corner. The view is a reference, so a column step just made here already fails the
    // second check, and the row has to wait for a later call.
    if (atRest(view.slideY))
        dragAlong(true, mouse);
    if (atRest(view.slideX))
        dragAlong(false, mouse);
}

void ShufflePlay::dragAlong(bool horizontal, const Vector2& mouse)
{
    const std::int32_t i = draggedFigure_->figure;
    const Config& config = model_.getConfig();
    const float cell = float(horizontal ? config.cellWidth_ : config.cellHeight_);
    // A reference into the drag record: moving it below shifts the zero point for the next calls
    // too.
    float& start = horizontal ? draggedFigure_->mouseStart.x : draggedFigure_->mouseStart.y;
    const float d = (horizontal ? mouse.x : mouse.y) - start;
    // Also a reference, so after moveFigure it reads the new cell, both for the next step and for
    // the comparison with the solution.
    FigurePos& p = model_.figurePositions_[i];
    // Nothing moves below half a cell: at a width of 40, 19 is ignored and 20 steps. The test for
    // a positive cell stands before the division.
    if (d != 0.0f && cell > 0.0f && std::fabs(d / cell) >= 0.5f)
    {
        const int s = d > 0.0f ? 1 : -1;
        // Rounded up, so half a cell makes one step, and 48 over cells of 40, or 1.2, makes two.
        const int steps = int(std::ceil(std::fabs(d / cell)));
        for (int step = 0; step < steps; ++step)
        {
            const FigurePos next = horizontal ? FigurePos(p.x + s, p.y) : FigurePos(p.x, p.y + s);
            // Checked cell by cell, so a fast cursor can't carry a figure across an obstacle. On a
            // break the steps already made stand, and the start stays at the last of them.
            if (!canPlace(model_.board_, model_.getMask(i), next, i))
            {
                if (!draggedFigure_->blocked)
                    listener_.onBlocked();
                draggedFigure_->blocked = true;
                break;
            }
            if (!listener_.isSoundPlaying(movingSound_))
                movingSound_ = listener_.playSound(Sound::Moving);
            model_.moveFigure(i, next);
            for (const Config::SolutionDesc& solution : config.solutions_)
            {
                // Compared after the move and only with this figure's own solution. The sound is
                // not started again while it still plays.
                if (solution.figure == i && p == solution.placement && !listener_.isSoundPlaying(rightSound_))
                    rightSound_ = listener_.playSound(Sound::Right);
            }
            // One cell per step made, so the next distance is measured from the cell reached and
            // not from where the drag began.
            start += float(s) * cell;
        }
    }
    ValueChanger<Vector1>& slide = horizontal ? figureViews_[i].slideX : figureViews_[i].slideY;
    // Set whether or not a step was made; with the cell unchanged, the target stays the same.
    slide.setTarget(Vector1(float(horizontal ? p.x : p.y)), false);
}

std::optional<std::int32_t> ShufflePlay::chooseHintFigure() const
{
    std::optional<std::int32_t> chosen;
    std::uint64_t chosenWeight = 0;
    for (std::int32_t i = 0; i < std::int32_t(figureViews_.size()); ++i)
    {
        // A figure already taken off stays shown while it fades: it is no candidate.
        if (!figureViews_[i].shown || model_.isFigureDisabled(i) || model_.getConfig().findSolution(i))
            continue;
        const auto& mask = model_.getMask(i);
        // The area of the mask's rectangle, not its filled cells: a 2 by 2 square weighs 4 and
        // beats a bar of three. Figures that have a solution never get this far.
        const std::uint64_t weight = std::uint64_t(mask.getWidth()) * mask.getHeight();
        if (!chosen || weight >= chosenWeight)
        {
            chosen = i;
            chosenWeight = weight;
        }
    }
    return chosen;
}

void ShufflePlay::startHint(std::int32_t figure)
{
    // Board and list change at once, while the view stays shown until the fade ends. The
    // constructor reads the same list, so a play built later on this model starts with the figure
    // hidden.
    removeFigure(model_.board_, model_.getMask(figure), model_.figurePositions_[figure]);
    model_.disabledFigures_.push_back(figure);
    hintInFlight_ = true;
}

void ShufflePlay::onHintArrived(std::int32_t figure)
{
    hintInFlight_ = false;
    // The flight ends in any case, but a figure already fading gets no second entry.
    if (!isFigureFading(figure))
        fades_.push_back({figure, model_.getConfig().fadeDelay_, model_.getConfig().fadeDuration_, false, 0.0f});
}

void ShufflePlay::skip()
{
    draggedFigure_.reset();
    // Must run before the loop, which relies on the figures the model has disabled and, later, on
    // the cells it has set. The drag is dropped above without a put sound.
    model_.skip();
    const float duration = model_.getConfig().fadeDuration_;
    for (std::int32_t i = 0; i < std::int32_t(figureViews_.size()); ++i)
    {
        // Hidden figures need no fade, and one already fading for a hint keeps its own timing.
        if (!figureViews_[i].shown || isFigureFading(i))
            continue;
        if (model_.isFigureDisabled(i))
            fades_.push_back({i, 0.0f, duration, false, 0.0f});
        else if (model_.getConfig().findSolution(i))
            fades_.push_back({i, 0.0f, duration, true, duration});
    }
}

bool ShufflePlay::isFigureFading(std::int32_t figure) const
{
    return std::any_of(fades_.begin(), fades_.end(), [figure](const FigureFade& f) { return f.figure == figure; });
}

bool ShufflePlay::isAnyFigureSliding() const
{
    return std::any_of(figureViews_.begin(), figureViews_.end(), [](const FigureView& view) {
        return view.slideX.current_.x != view.slideX.target_.x || view.slideY.current_.x != view.slideY.target_.x;
    });
}

void ShufflePlay::updateFades(float dt)
{
    const float duration = model_.getConfig().fadeDuration_;
    // Runs from the back, so an erase shifts only entries already handled. Each entry passes
    // through one phase per call, and time left over from a phase is not carried into the next.
    for (std::size_t k = fades_.size(); k-- > 0;)
    {
        FigureFade& fade = fades_[k];
        FigureView& view = figureViews_[fade.figure];
        if (fade.delay > 0.0f)
        {
            fade.delay -= dt;
        }
        else if (fade.fadeOut > 0.0f)
        {
            fade.fadeOut -= dt;
            view.opacity = share(fade.fadeOut, duration);
        }
        else if (!fade.comesBack)
        {
            view.opacity = 0.0f;
            // Hidden one update after the opacity has reached zero. Erasing the last entry is what
            // lets the mouse in again.
            view.shown = false;
            fades_.erase(fades_.begin() + std::ptrdiff_t(k));
        }
        else
        {
            // The figure is fully faded by now, so it can jump to the model's cell unseen.
            // Repeating this on each update of the fade-in changes nothing.
            placeAtModelCell(fade.figure, true);
            if (fade.fadeIn > 0.0f)
            {
                fade.fadeIn -= dt;
                view.opacity = 1.0f - share(fade.fadeIn, duration);
            }
            else
            {
                view.opacity = 1.0f;
                fades_.erase(fades_.begin() + std::ptrdiff_t(k));
            }
        }
    }
}
}
