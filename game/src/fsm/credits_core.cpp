/*
 * Rolls the credits in a scene of its own, under a fader that hides every switch of content. The
 * constructor lays out one text node per line and hides them; update() moves the fader, shows the
 * texts once it is opaque, opens it again and steps the lines. startExitFade() closes the fader
 * once more, and isExitFadeFinished() tells when the screen can be left. The exit flags and the
 * fader's target together say which of these phases is running.
 */
#include "game/src/fsm/credits_core.h"

#include "game/src/fsm/credits_text.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace FsmStates
{
namespace
{
boost::intrusive_ptr<TextureInst> textureInst(const std::string& name)
{
    return TextureMan::instance()->loadResource(name)->createInst();
}

// General is the fallback too: it is returned after the switch, so a kind not named there gets the
// general font.
const FsmConfigValues::Font& fontEntry(const FsmConfigValues::Credits& config, CreditsText::Kind kind)
{
    switch (kind)
    {
    case CreditsText::Kind::Heading:
        return config.fontHeading;
    case CreditsText::Kind::Section:
        return config.fontSection;
    case CreditsText::Kind::General:
        break;
    }
    return config.fontGeneral;
}
}

// The fader heads for 1 in both cases. A covered start is already there, so the first update() can
// show the texts; otherwise the fader has to close first.
CreditsCore::CreditsCore(const FsmConfigValues::Credits& config, bool startCovered,
                         const std::optional<std::string>& faderTexture)
    : config_(config), scene_(std::make_unique<Scene2d>("scene_credits", static_cast<std::uint32_t>(sceneWidth),
                                                        static_cast<std::uint32_t>(sceneHeight))),
      opacity_(Vector1(startCovered ? 1.0f : 0.0f), Vector1(1.0f), config.fadeSpeed)
{
    SceneNode& world = scene_->getWorld();
    textContainer_ = scene_->createObject2d(CrcString("text_container"));
    world.attachChild(*textContainer_);
    // A quaternion holds the sine and cosine of half the angle, here about the z axis. The angle
    // is in radians.
    const float halfTurn = config_.textRotation * 0.5f;
    textContainer_->setRotation(Quaternion(0.0f, 0.0f, std::sin(halfTurn), std::cos(halfTurn)));

    if (!config_.clipperTexture.empty())
        createClipper();
    layOutLines();

    fader_ = scene_->createObject2d(CrcString("fader"));
    world.attachChild(*fader_);
    // The fader must cover everything, so it lies beyond the clipper at -10 and the lines at 0.
    fader_->setPosition(Vector3(0.0f, 0.0f, -20.0f));
    // The caller's texture serves the opening fade; startExitFade() puts the configured one back.
    fader_->setTexture(textureInst(faderTexture.value_or(config_.faderTexture)).get());
    fader_->setSize(sceneWidth, sceneHeight);
    fader_->setAlphaBase(getFaderOpacity());

    // Hides the container as a whole. The lines keep their own visible flags, which stepLine() has
    // already set.
    setContentVisible(false);
}

CreditsCore::~CreditsCore() = default;

void CreditsCore::createClipper()
{
    clipper_ = scene_->createObject2d(CrcString("credits_clipper"));
    scene_->getWorld().attachChild(*clipper_);
    clipper_->setTexture(textureInst(config_.clipperTexture).get());
    clipper_->setPosition(Vector3(config_.clipperPosition.x, config_.clipperPosition.y, -10.0f));
    SceneNode::Controller& controller = clipper_->getAnimationController();
    for (const std::string& name : config_.animsets)
    {
        const AnimationSetMan::SetPtr set = AnimationSetMan::instance()->loadAnimationSet(name);
        if (!set)
            continue;
        controller.addAnimationSet(set->createInst(*clipper_, nullptr), 1.0f);
        controller.playAnimationSet(set.get(), std::nullopt);
    }
}

void CreditsCore::layOutLines()
{
    // Indexed by the numeric value of the kind, so a new kind needs a larger array and a place in
    // the loop below.
    std::array<FontPtr, 3> fonts;
    for (const CreditsText::Kind kind :
         {CreditsText::Kind::Heading, CreditsText::Kind::Section, CreditsText::Kind::General})
        fonts[static_cast<std::size_t>(kind)] = FontMan::instance()->getFont(fontEntry(config_, kind).font);

    const std::unique_ptr<char[]> data = PhysFsExt::stringFromFile(textFile);
    ORB_CHECK(data);
    // An unreadable file rolls no lines.
    const std::vector<CreditsText::Line> texts = CreditsText::split(data.get());

    float y = config_.textYStartTop;
    std::optional<float> previousAscent;
    lines_.reserve(texts.size());
    for (const CreditsText::Line& text : texts)
    {
        const FontPtr& font = fonts[static_cast<std::size_t>(text.kind)];
        const FsmConfigValues::Font& entry = fontEntry(config_, text.kind);

        SceneText* node = scene_->createText(CrcString(""));
        textContainer_->attachChild(*node);
        node->setFont(font);
        node->setAutoWidth(false);
        node->setWidth(config_.textWidth);
        node->setWideText(text.text, entry.color, node->getInterval());
        if (entry.borderColor)
        {
            node->setDrawBorders(true);
            node->setBorderColor(*entry.borderColor);
        }

        const float ascent = font ? font->getAscender() : 0.0f;
        const float lineHeight = font ? font->getLineHeight() : 0.0f;
        // y is the baseline of the line's first row. With a start of 0 it moves down by the ascent
        // so that the text begins at the top edge: an ascent of 23.6 gives 24.
        if (!previousAscent && y == 0.0f)
            y = std::round(ascent);
        // A line in a taller font than the one before would reach up into it:
        // it starts where the line before ends.
        if (previousAscent && ascent > *previousAscent)
            y = std::round(y + ascent - *previousAscent);
        // Example of the step above: at y = 100, going from an ascent of 20 to one of 30 moves the
        // line to 110. A smaller ascent leaves y as it is.
        previousAscent = ascent;
        node->setPosition(Vector3(config_.textStartX, y, -1.0f));
        Line& line = lines_.emplace_back();
        line.node = node;
        line.start = Vector2(config_.textStartX, y);
        // How far the text reaches below y: a node 60 high with an ascent of 20 extends 40 further
        // down.
        line.extent = node->getHeight() - ascent;
        // A step of zero places the line and sets its visibility without using up any time.
        stepLine(line, 0.0f);

        // A node lower than one row still takes a full row. With a line height of 30 and an
        // interval of 1.2 that is 36, while wrapped text 72 high takes 72.
        y = std::round(y + std::max(node->getHeight(), lineHeight * node->getInterval()));
    }
}

// Works out the position from the start and the total time instead of adding to the last one, so
// rounding does not build up. From y = 700, with direction -1 and speed 50, two seconds give 600.
void CreditsCore::stepLine(Line& line, float dt) const
{
    const Vector2& direction = config_.scrollDirection;
    const float speed = config_.scrollPxPerSec;
    line.time += dt;
    const float y = line.start.y + direction.y * speed * line.time;
    // The line shows only when it fits whole: with limits of 100 and 500 and an extent of 40, from
    // y = 460 up to y = 100.
    const bool visible = config_.clipYMin <= y && y + line.extent <= config_.clipYMax;
    line.node->setVisible(visible);
    if (visible)
        line.visibleTime += dt;
    // The sideways motion runs only while the line shows.
    const float x = line.start.x + direction.x * speed * line.visibleTime;
    // Once set, finished stays set. At exactly clipYMin the line still shows and is not finished
    // yet.
    if (y < config_.clipYMin)
        line.finished = true;
    line.node->setPosition(Vector3(std::round(x), std::round(y), 0.0f));
}

void CreditsCore::setContentVisible(bool visible)
{
    textContainer_->setVisible(visible);
    if (clipper_)
        clipper_->setVisible(visible);
}

void CreditsCore::update(float dt)
{
    opacity_.update(dt);
    fader_->setAlphaBase(getFaderOpacity());
    // The exact comparison relies on the fader landing precisely on its target.
    if (opacity_.current_.x == opacity_.target_.x && opacity_.target_.x == 1.0f)
    {
        // Covered: the texts change under the fader.
        setContentVisible(!exiting_);
        // An exit without fade-in rests at 1, leaving the screen covered.
        if (!exiting_ || exitFadeWithFadeIn_)
            opacity_.setTarget(Vector1(0.0f), false);
    }

    // The lines move from the first update on, even while the fader still hides them. With no
    // lines, all_of() is true at once and the stepping ends.
    if (!allLinesFinished_)
    {
        for (Line& line : lines_)
            stepLine(line, dt);
        allLinesFinished_ = std::all_of(lines_.begin(), lines_.end(), [](const Line& line) { return line.finished; });
    }
    scene_->update(dt);
}

void CreditsCore::startExitFade(bool withFadeIn)
{
    if (exiting_)
        return;
    fader_->setTexture(textureInst(config_.faderTexture).get());
    exiting_ = true;
    exitFadeWithFadeIn_ = withFadeIn;
    // Before an exit the target is 1 only until the first full cover, so the texts have not been
    // shown yet. Turning back to 0 keeps them hidden.
    if (opacity_.target_.x != 0.0f)
    {
        ORB_CHECK(exitFadeWithFadeIn_);
        // Uncovering ends this fade: it finishes as one with fade-in would.
        exitFadeWithFadeIn_ = true;
        opacity_.setTarget(Vector1(0.0f), false);
    }
    else
    {
        opacity_.setTarget(Vector1(1.0f), false);
    }
}

bool CreditsCore::isExitFadeFinished() const
{
    // The final value must be the target too: with fade-in the fader passes
    // through 1 before it comes back to 0.
    const float finalValue = exitFadeWithFadeIn_ ? 0.0f : 1.0f;
    return exiting_ && opacity_.target_.x == finalValue && opacity_.current_.x == finalValue;
}

bool CreditsCore::isTextShown() const
{
    // Tells whether the texts are switched on, not whether a line is inside the clip range at the
    // moment.
    return textContainer_->isVisible();
}

// Nodes come in the order of the text file, including hidden and finished ones.
std::vector<SceneText*> CreditsCore::getLineNodes() const
{
    std::vector<SceneText*> nodes;
    nodes.reserve(lines_.size());
    for (const Line& line : lines_)
        nodes.push_back(line.node);
    return nodes;
}
}
