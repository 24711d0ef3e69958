/*
 * Fades a text in or out character by character by scaling the alpha of its quads, and lets single
 * characters be shifted. Starting or finishing a fade just records state and a pending alpha;
 * preAnimate() applies that alpha and then advances the fade in small steps. The characters being
 * faded form a window from firstActive_ to lastStarted_. Each step marks the text dirty, and the
 * next rebuild calls updateMeshEx(), which sizes the arrays and writes alphas and offsets into the
 * vertices.
 */
#include "engine/internals/engine/scene_text_ex.h"

#include "engine/internals/engine/mesh_vertex_data.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <cmath>
#include <boost/core/demangle.hpp>
#include <typeinfo>

SceneTextEx::SceneTextEx(Scene& scene, const CrcString& name, Material& material) : SceneText(scene, name, material) {}

SceneTextEx::SceneTextEx(const SceneTextEx& source, Scene& scene)
    : SceneText(source, scene), alphas_(source.alphas_), offsets_(source.offsets_), fadingIn_(source.fadingIn_),
      fadingOut_(source.fadingOut_), paused_(source.paused_), timePerChar_(source.timePerChar_),
      nextCharDelay_(source.nextCharDelay_), firstActive_(source.firstActive_), lastStarted_(source.lastStarted_),
      timeToNextStart_(source.timeToNextStart_)
{
}

SceneTextEx::~SceneTextEx() = default;

void SceneTextEx::startCharacterwiseFadeIn(float timePerChar, float nextCharDelay)
{
    startFade(true, timePerChar, nextCharDelay);
}

void SceneTextEx::startCharacterwiseFadeOut(float timePerChar, float nextCharDelay)
{
    startFade(false, timePerChar, nextCharDelay);
}

void SceneTextEx::startFade(bool fadeIn, float timePerChar, float nextCharDelay)
{
    ORB_CHECK(timePerChar > 0.0);
    ORB_CHECK(nextCharDelay >= 0.0);
    const std::string className = boost::core::demangle(typeid(*this).name());
    if (fadeIn)
    {
        if (fadingIn_)
        {
            ORB_CHECK(!fadingOut_);
            ORB_LOG_WARNING("%s::startCharacterwiseFadeIn(): was already fading in! starting over", className.c_str());
        }
        if (fadingOut_)
        {
            ORB_CHECK(!fadingIn_);
            ORB_LOG_WARNING("%s::startCharacterwiseFadeIn(): was fading out! replacing with fade in",
                            className.c_str());
            fadingOut_ = false;
        }
    }
    else
    {
        if (fadingOut_)
        {
            ORB_CHECK(!fadingIn_);
            ORB_LOG_WARNING("%s::startCharacterwiseFadeOut(): was already fading out! starting over",
                            className.c_str());
        }
        if (fadingIn_)
        {
            ORB_CHECK(!fadingOut_);
            ORB_LOG_WARNING("%s::startCharacterwiseFadeOut(): was fading in! replacing with fade out",
                            className.c_str());
            fadingIn_ = false;
        }
    }
    // One of the two flags is now set and the other clear; later steps read the direction from
    // them.
    fadingIn_ = fadeIn;
    fadingOut_ = !fadeIn;
    timePerChar_ = timePerChar;
    nextCharDelay_ = nextCharDelay;
    firstActive_ = 0;
    lastStarted_ = 0;
    // Character 0 is in the window from the start, so the timer counts towards character 1.
    timeToNextStart_ = nextCharDelay;
    // Held back until preAnimate() has refreshed the text, because alphas_ gets its length from a
    // mesh rebuild and may not fit the current text yet.
    pendingAlpha_ = fadeIn ? 0.0f : 1.0f;
}

// Jumps to the end state of the running fade and lifts a pause. The alphas change at the next
// preAnimate(). Returns false, changing nothing, if no fade is running.
bool SceneTextEx::finishCharacterwiseFade()
{
    if (fadingIn_)
        pendingAlpha_ = 1.0f;
    else if (fadingOut_)
        pendingAlpha_ = 0.0f;
    else
        return false;
    fadingIn_ = false;
    fadingOut_ = false;
    paused_ = false;
    return true;
}

void SceneTextEx::setCharacterwiseFadePaused(bool paused)
{
    ORB_CHECK(fadingIn_ || fadingOut_);
    paused_ = paused;
}

bool SceneTextEx::isCharacterwiseFadePaused() const
{
    ORB_CHECK(fadingIn_ || fadingOut_);
    return paused_;
}

// offsets_ gets its length in updateMeshEx(), so an index is accepted after a rebuild has counted
// the characters.
void SceneTextEx::setCharacterOffset(unsigned index, const Vector3& offset)
{
    ORB_CHECK(index < offsets_.size());
    if (index >= offsets_.size())
        return;
    Vector3& stored = offsets_[index];
    if (stored.x == offset.x && stored.y == offset.y && stored.z == offset.z)
        return;
    stored = offset;
    setTextDirty();
}

void SceneTextEx::preAnimate(float dt)
{
    // The refresh comes first because a rebuild can add characters with alpha 1; filling before it
    // would miss them.
    SceneText::refresh();
    if (pendingAlpha_)
    {
        std::fill(alphas_.begin(), alphas_.end(), *pendingAlpha_);
        pendingAlpha_.reset();
        setTextDirty();
    }
    if (paused_ || !(fadingIn_ || fadingOut_) || lastStarted_ < firstActive_)
        return;

    // Equal pieces of at most half the shorter time, so a long frame fades
    // like many short ones (equal pieces keep float remainders from
    // delaying a start by a piece). A zero time cannot bound the pieces:
    // the other one does, and with both zero the frame is one piece.
    const float shorter = std::min(timePerChar_, nextCharDelay_);
    const float longer = std::max(timePerChar_, nextCharDelay_);
    const float bound = 0.5f * (shorter > 0.0f ? shorter : longer);
    // With 0.2 per character, a delay of 0.1 and dt 0.12 the bound is 0.05, the ratio 2.4, and the
    // frame becomes 3 pieces of 0.04. Subtracting 1e-4 keeps rounding from adding a piece: 2.00005
    // still gives 2.
    const double pieces = bound > 0.0f ? std::ceil(double(dt) / bound - 1e-4) : 1.0;
    const float piece = pieces <= 1.0 ? dt : (pieces < 1e6 ? float(dt / pieces) : bound);
    // Runs at least once, even for dt 0, and drops the remaining pieces once a step ends the fade.
    for (double i = 0; i < std::max(pieces, 1.0) && (fadingIn_ || fadingOut_); ++i)
        fadeStep(piece);
}

void SceneTextEx::fadeStep(float dt)
{
    const unsigned count = unsigned(alphas_.size());
    // The front has passed the last character, or the text is empty. Returning here also keeps
    // count - 1 below from wrapping around at zero.
    if (firstActive_ >= count)
    {
        fadingIn_ = false;
        fadingOut_ = false;
        return;
    }
    // Without a delay every character starts together.
    if (nextCharDelay_ <= 0.0f)
        lastStarted_ = std::max(lastStarted_, count);
    const unsigned last = std::min(count - 1, lastStarted_);
    ORB_CHECK(firstActive_ <= last);
    // A zero time per character finishes a started character at once.
    float change = timePerChar_ > 0.0f ? dt / timePerChar_ : 1.0f;
    if (fadingOut_)
        change = -change;
    for (unsigned i = firstActive_; i <= last; ++i)
        alphas_[i] = std::clamp(alphas_[i] + change, 0.0f, 1.0f);
    setTextDirty();

    const float target = fadingIn_ ? 1.0f : 0.0f;
    // Clamping yields exactly 0 or 1, so comparing with == works. With 3 characters, index 2 is
    // passed once lastStarted_ reaches 3, and the following step ends the fade.
    while (firstActive_ < lastStarted_ && firstActive_ < count && alphas_[firstActive_] == target)
        ++firstActive_;

    timeToNextStart_ -= dt;
    if (timeToNextStart_ <= 0.0f)
    {
        // One step starts at most one character, which is why preAnimate() limits a step to about
        // half of a non-zero delay.
        ++lastStarted_;
        timeToNextStart_ = nextCharDelay_;
    }
}

void SceneTextEx::updateMeshEx(MeshVertexData& vertices, bool borders)
{
    const unsigned vertexCount = vertices.getNumVertices();
    ORB_CHECK(vertexCount % 4 == 0);
    if (borders && vertexCount == 0)
        return;
    const unsigned quads = vertexCount / 4;
    // The characters decide how many there are; outlines follow them by index.
    if (!borders)
    {
        // Resizing keeps the values of characters that remain; added ones start opaque and
        // unshifted.
        alphas_.resize(quads, 1.0f);
        offsets_.resize(quads, Vector3(0.0f, 0.0f, 0.0f));
    }
    if (quads == 0)
        return;
    std::uint32_t* colours = vertices.getColours();
    Vector3* positions = vertices.getPositions();
    ORB_CHECK(colours);
    ORB_CHECK(positions);
    if (!colours || !positions)
        return;
    const float nodeAlpha = getAlpha();
    // Outline quads beyond the number of characters have no entry in the arrays and stay as they
    // are.
    const unsigned shared = std::min<unsigned>(quads, unsigned(alphas_.size()));
    for (unsigned quad = 0; quad < shared; ++quad)
    {
        const float alpha = std::clamp(alphas_[quad] * nodeAlpha, 0.0f, 1.0f);
        // A character owns four consecutive vertices: character 2 has vertices 8 to 11.
        for (unsigned v = quad * 4; v < quad * 4 + 4; ++v)
        {
            colours[v] = multiplyColourAlpha(colours[v], alpha);
            positions[v] = positions[v] + offsets_[quad];
        }
    }
}
