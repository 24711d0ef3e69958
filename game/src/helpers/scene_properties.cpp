/*
 * Copies the settings in a scene element's child elements onto a node that already exists. The
 * fillPropertiesFromXml overloads are picked by the node's static type and share the helpers above
 * them, several of which accept a null element and then do nothing. Elements are found by name, so
 * the order of different elements in the XML does not matter, but some calls must keep theirs,
 * such as pivot before position. An absent element leaves the node's value alone. A missing
 * mandatory attribute throws midway, and the settings applied before it stay.
 */
#include "game/src/helpers/scene_loader.h"

#include "game/src/helpers/lightning_noise_defaults.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_patch2d.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/lightning.h"
#include "engine/internals/particle/random_lightning.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

// The readers of the property elements of each node kind. Only the first
// occurrence of an element counts; animation, pos and particles repeat.
namespace Helpers
{
namespace
{
constexpr float DegreesToRadians = 0.017453292f;

using TiXmlExt::readAttr;
using TiXmlExt::readAttrChecked;

// The first direct child of that name, or null. The null can go straight into the helpers that
// take an element pointer, which is how optional elements are handled.
const TiXmlElement* child(const TiXmlElement& element, const char* name)
{
    return element.FirstChildElement(name);
}

// The src attribute is mandatory and throws when missing; path is the file that relative
// references start from.
std::string resolvedSource(const TiXmlElement& element, const std::string& path)
{
    return makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(&element, "src"), path);
}

// A raw number: converted without validation, and only when present.
std::optional<float> rawNumber(const TiXmlElement& element, const char* name)
{
    const char* text = TiXmlExt::attributeText(&element, name);
    // An absent attribute gives nullopt rather than zero, so the caller can leave the object's
    // present value alone.
    if (!text)
        return std::nullopt;
    // atof stops at the first character it cannot use: "12px" gives 12 and "abc" gives 0. That 0
    // still counts as present and is applied.
    return static_cast<float>(std::atof(text));
}

// A hexadecimal colour word; opaque black when it does not read.
std::optional<std::uint32_t> colourAttribute(const TiXmlElement& element, const char* name)
{
    const char* text = TiXmlExt::attributeText(&element, name);
    if (!text)
        return std::nullopt;
    unsigned value = 0;
    // Reads at most eight characters. Shorter words fill from the right, so "FF8000" gives
    // 0x00FF8000 with a zero top byte. A "0x" prefix is accepted but uses up two of the eight.
    if (std::sscanf(text, "%8X", &value) != 1)
        return 0xFF000000u;
    return value;
}

boost::intrusive_ptr<Material> loadMaterial(const TiXmlElement& element, const std::string& path)
{
    return MaterialMan::instance()->loadResource(resolvedSource(element, path).c_str());
}

// Callers pass on the raw pointer of the returned temporary, which keeps the instance alive until
// the end of that statement, so the setter runs while it is still held.
boost::intrusive_ptr<TextureInst> loadTextureInst(const TiXmlElement& element, const std::string& path)
{
    const boost::intrusive_ptr<Texture> texture =
        TextureMan::instance()->loadResource(resolvedSource(element, path).c_str());
    return texture->createInst();
}

// Returns the add_pivot flag for the 2D object's own handling.
bool applyPosition(const TiXmlElement* element, SceneNode& node)
{
    if (!element)
        return false;
    // A `position` element sets the whole vector: x="5" alone gives (5, 0, 0) and does not keep
    // the old y and z.
    node.setPosition(Vector3(readAttr<float>(element, "x", 0.0f), readAttr<float>(element, "y", 0.0f),
                             readAttr<float>(element, "z", 0.0f)));
    // The world offset is written as well, so an element without wx, wy and wz resets it to zero.
    node.setWorldOffset(Vector3(readAttr<float>(element, "wx", 0.0f), readAttr<float>(element, "wy", 0.0f),
                                readAttr<float>(element, "wz", 0.0f)));
    // Rounding is just switched on here; a false or missing attribute leaves the node's setting as
    // it was.
    if (readAttr<bool>(element, "force_round_xy", false))
        node.setRoundWorldXY(true);
    // The overload for 2D objects acts on this result; the other kinds drop it, so add_pivot does
    // nothing for them.
    return readAttr<bool>(element, "add_pivot", false);
}

void applyRotationZ(const TiXmlElement& element, SceneNode& node)
{
    const TiXmlElement* rotation = child(element, "rotationZ");
    if (!rotation)
        return;
    // A quaternion holds the sine and cosine of half the angle. For 90 degrees, half is about
    // 0.785 and both values are about 0.707. Without a degrees attribute the result is (0, 0, 0,
    // 1), which is no rotation.
    const float half = readAttr<float>(rotation, "degrees", 0.0f) * DegreesToRadians * 0.5f;
    node.setRotation(Quaternion(0.0f, 0.0f, std::sin(half), std::cos(half)));
}

// Loads the set of each `animation` element and hands an instance of it to the node's controller.
// A set that does not load is skipped and the rest are still tried, but a missing src throws.
void applyAnimations(const TiXmlElement& element, SceneNode& node, const std::string& path,
                     SceneNodeAnimationSetCallback* observer, bool* hasFiniteAnimation)
{
    for (const TiXmlElement* animation = child(element, "animation"); animation;
         animation = animation->NextSiblingElement("animation"))
    {
        const std::string source = resolvedSource(*animation, path);
        const float startPos = readAttr<float>(animation, "start_pos", 0.0f);
        const bool forward = readAttr<bool>(animation, "forward", true);
        const bool autoplay = readAttr<bool>(animation, "autoplay", true);
        AnimationSetMan* sets = AnimationSetMan::instance();
        ORB_CHECK(sets);
        // Keeps the null pointer from being used whatever ORB_CHECK does on failure.
        if (!sets)
            continue;
        const AnimationSetMan::SetPtr set = sets->loadAnimationSet(source);
        if (!set)
            continue;
        SceneNode::Controller& controller = node.getAnimationController();
        // The calls below name the set by its pointer, so its instance has to be in the controller
        // first. The rewind comes before the play so that playing begins at start_pos.
        controller.addAnimationSet(set->createInst(node, observer), 1.0f);
        controller.rewindAnimationSet(set.get(), startPos);
        // With autoplay off the set stays in the controller, placed at start_pos, until something
        // else plays it.
        if (autoplay)
            controller.playAnimationSet(set.get(), std::nullopt, forward);
        // The flag is raised but not cleared here, so the caller has to start it at false. One set
        // that does not loop is enough, even next to looping ones and even when autoplay is off.
        if (!set->isLooped() && hasFiniteAnimation)
            *hasFiniteAnimation = true;
    }
}

void applyEnabled(const TiXmlElement* element, SceneNode& node)
{
    // The element may be absent, but once it is there its value is mandatory, and a bare one
    // throws.
    if (element)
        node.setEnabled(readAttrChecked<bool>(element, "value"));
}

// The base alpha (through setAlpha); recursive also sets every renderable of the subtree.
template <class SetAlpha>
void applyAlpha(const TiXmlElement* element, SceneNode& node, SetAlpha setAlpha)
{
    if (!element)
        return;
    // Read before the first setter runs, so a missing value throws with the node's alpha
    // unchanged. The setter comes from the caller because each node kind names its own alpha
    // differently.
    const float value = readAttrChecked<float>(element, "value");
    setAlpha(value);
    if (readAttr<bool>(element, "recursive", false))
        node.setRenderableOpacityRecursive(value);
}

// Words are compared exactly, so "Left" is not recognised. The empty result lets applyAlignment
// log the word and choose the fallback; verticalAlignment works the same way.
std::optional<TextAlignHor> horizontalAlignment(const std::string& word)
{
    if (word == "left")
        return TAH_Left;
    if (word == "center")
        return TAH_Center;
    if (word == "right")
        return TAH_Right;
    return std::nullopt;
}

std::optional<TextAlignVert> verticalAlignment(const std::string& word)
{
    if (word == "top")
        return TAV_Top;
    if (word == "center")
        return TAV_Center;
    if (word == "bottom")
        return TAV_Bottom;
    return std::nullopt;
}

void applyAlignment(const TiXmlElement* element, SceneText& text)
{
    if (!element)
        return;
    // A missing attribute means left or top without a message, whereas an unknown word is logged
    // and then falls back to the same values. An element with just vert="bottom" therefore also
    // sets the text to the left.
    const std::string hor = readAttr<std::string>(element, "hor", "left");
    const std::string vert = readAttr<std::string>(element, "vert", "top");
    std::optional<TextAlignHor> horAlign = horizontalAlignment(hor);
    if (!horAlign)
        ORB_LOG_ERROR("Unrecognized horizontal text alignment: \"%s\"", hor.c_str());
    std::optional<TextAlignVert> vertAlign = verticalAlignment(vert);
    if (!vertAlign)
        ORB_LOG_ERROR("Unrecognized vertical text alignment: \"%s\"", vert.c_str());
    const TextAlignHor newHor = horAlign.value_or(TAH_Left);
    const TextAlignVert newVert = vertAlign.value_or(TAV_Top);
    // Both alignments are set in one call, so a change in either one is enough to make it.
    if (newHor != text.getHorAlignment() || newVert != text.getVertAlignment())
        text.setAlignment(newHor, newVert);
}

void applyTextColours(const TiXmlElement* element, SceneText& text)
{
    if (!element)
        return;
    if (const std::optional<std::uint32_t> colour = colourAttribute(*element, "text");
        colour && *colour != text.getColor())
        text.setColor(*colour);
    // Giving a border colour also turns the borders on. Without the attribute, both the colour and
    // the switch stay as they were.
    if (const std::optional<std::uint32_t> border = colourAttribute(*element, "border"))
    {
        text.setBorderColor(*border);
        text.setDrawBorders(true);
    }
}

void applyString(const TiXmlElement* element, SceneText& text)
{
    if (!element)
        return;
    // GetText() returns null for an element without text, and a std::string must not be built from
    // null.
    const char* content = element->GetText();
    const std::string written = content ? content : "";
    // Unless localize is false, the element's text is a key into the string base and not the text
    // to show.
    if (!readAttr<bool>(element, "localize", true))
    {
        text.setText(written);
        return;
    }
    StringBase* strings = StringBase::instance();
    ORB_CHECK(strings);
    // Without a string base the key itself is shown.
    text.setText(strings ? strings->getString(CrcString(written)) : written);
}

// The settings start from the defaults; a curve replaces what it names.
void applyNoiseSettings(const TiXmlElement& element, Lightning& lightning)
{
    const TiXmlElement* init = child(element, "init_settings");
    if (!init)
        return;
    // A copy of the shared defaults, so the changes stay with this bolt. An init_settings element
    // without a curve sets the plain defaults, and a curve with just min="2" differs from them in
    // that one field.
    NoiseFunction::Settings settings = DefaultLightningNoise;
    if (const TiXmlElement* curve = init->FirstChildElement("curve"))
    {
        settings.start = readAttr<float>(curve, "start", settings.start);
        settings.amplitude = readAttr<float>(curve, "amp", settings.amplitude);
        settings.damping = readAttr<float>(curve, "dump", settings.damping);
        settings.min = readAttr<float>(curve, "min", settings.min);
        settings.max = readAttr<float>(curve, "max", settings.max);
    }
    lightning.setNoiseSettings(settings);
}

void applyBoltShape(const TiXmlElement& element, Lightning& lightning)
{
    if (const TiXmlElement* size = child(element, "size"))
    {
        // Once `size` is there both values are written, and a missing one becomes 10. This differs
        // from 2D objects, patches and texts, which keep the old value for a missing dimension.
        lightning.setWidth(readAttr<float>(size, "width", 10.0f));
        lightning.setSectionLength(readAttr<float>(size, "section_length", 10.0f));
    }
    if (const TiXmlElement* time = child(element, "time"))
        lightning.setFlickerSpeed(readAttr<float>(time, "mul", 1.0f));
    applyNoiseSettings(element, lightning);
}

// Shared by both lightning kinds, like applyBoltShape; for a random lightning the bolt passed in
// is the one it contains.
void applyBoltLook(const TiXmlElement& element, Lightning& lightning, const std::string& path)
{
    if (const TiXmlElement* material = child(element, "material"))
        lightning.setMaterial(*loadMaterial(*material, path));
    if (const TiXmlElement* texture = child(element, "texture"))
        lightning.setTexture(loadTextureInst(*texture, path).get());
}
}

// The plain node form. The other overloads do not call it but pick the same helpers themselves, so
// a property added here does not reach the other node kinds.
void fillPropertiesFromXml(const TiXmlElement& element, SceneNode& node, const std::string& path,
                           SceneNodeAnimationSetCallback* observer, bool* hasFiniteAnimation)
{
    applyPosition(child(element, "position"), node);
    applyRotationZ(element, node);
    applyAnimations(element, node, path, observer, hasFiniteAnimation);
    applyEnabled(child(element, "enabled"), node);
}

void fillPropertiesFromXml(const TiXmlElement& element, SceneObject2d& object, const std::string& path,
                           SceneNodeAnimationSetCallback* observer, bool* hasFiniteAnimation)
{
    // The texture is set before size and tex_coords are read, so the values written in the XML
    // have the last word over anything setTexture changes.
    if (const TiXmlElement* texture = child(element, "texture"))
        object.setTexture(loadTextureInst(*texture, path).get());
    if (const TiXmlElement* size = child(element, "size"))
    {
        if (const std::optional<float> width = rawNumber(*size, "width"))
            object.setWidth(*width);
        if (const std::optional<float> height = rawNumber(*size, "height"))
            object.setHeight(*height);
    }
    if (const TiXmlElement* texCoords = child(element, "tex_coords"))
    {
        // The four edges are independent: one that is not given keeps its present coordinate.
        if (const std::optional<float> left = rawNumber(*texCoords, "left"))
            object.setTexCoordLeft(*left);
        if (const std::optional<float> top = rawNumber(*texCoords, "top"))
            object.setTexCoordTop(*top);
        if (const std::optional<float> right = rawNumber(*texCoords, "right"))
            object.setTexCoordRight(*right);
        if (const std::optional<float> bottom = rawNumber(*texCoords, "bottom"))
            object.setTexCoordBottom(*bottom);
    }
    bool autoCenter = false;
    if (const TiXmlElement* pivot = child(element, "pivot"))
    {
        // With auto_center the x and y of the pivot are not read. The centring itself waits for
        // the position block, because centerPivot also needs the add_pivot flag found there.
        autoCenter = readAttr<bool>(pivot, "auto_center", false);
        if (!autoCenter)
            object.setPivot(Vector2(readAttr<float>(pivot, "x", 0.0f), readAttr<float>(pivot, "y", 0.0f)));
    }
    if (const TiXmlElement* position = child(element, "position"))
    {
        const bool addPivot = applyPosition(position, object);
        if (autoCenter)
        {
            // add_pivot is passed on here and the branch below is left out, so the pivot is not
            // added a second time.
            object.centerPivot(addPivot);
        }
        else if (addPivot)
        {
            // Needs the pivot set further up. A position of (100, 50) with a pivot of (20, 10)
            // ends at (120, 60), and z is kept. The new vector is complete before setPosition
            // runs, so reading through the reference is not disturbed by the write.
            const Vector3& at = object.getPosition();
            object.setPosition(Vector3(at.x + object.getPivot().x, at.y + object.getPivot().y, at.z));
        }
    }
    applyRotationZ(element, object);
    if (const TiXmlElement* material = child(element, "material"))
        object.getMaterialInst()->setMaterial(*loadMaterial(*material, path));
    applyAnimations(element, object, path, observer, hasFiniteAnimation);
    if (const TiXmlElement* scale = child(element, "scale"))
        object.setScale(readAttrChecked<float>(scale, "value"));
    // Interactive objects are the ones picking finds.
    if (const TiXmlElement* interactive = child(element, "interactive"))
        object.setPickableOverride(readAttrChecked<bool>(interactive, "value"));
    applyEnabled(child(element, "enabled"), object);
    applyAlpha(child(element, "alpha"), object, [&](float value) { object.setAlphaBase(value); });
    if (const TiXmlElement* visible = child(element, "visible"))
        object.setVisible(readAttrChecked<bool>(visible, "value"));
    if (const TiXmlElement* color = child(element, "color"))
    {
        // Without a value attribute the colour stays; a value that does not read as hexadecimal
        // still sets opaque black.
        if (const std::optional<std::uint32_t> colour = colourAttribute(*color, "value"))
            object.setColor(*colour);
    }
}

void fillPropertiesFromXml(const TiXmlElement& element, ScenePatch2d& patch, const std::string& path,
                           SceneNodeAnimationSetCallback* observer, bool* hasFiniteAnimation)
{
    // The returned add_pivot flag is dropped, so a patch stays at the written position whatever
    // its pivot is.
    applyPosition(child(element, "position"), patch);
    applyRotationZ(element, patch);
    if (const TiXmlElement* texture = child(element, "texture"))
        patch.setTexture(loadTextureInst(*texture, path).get());
    if (const TiXmlElement* material = child(element, "material"))
        patch.getMaterialInst()->setMaterial(*loadMaterial(*material, path));
    if (const TiXmlElement* size = child(element, "size"))
    {
        if (const std::optional<float> width = rawNumber(*size, "width"))
            patch.setWidth(*width);
        if (const std::optional<float> height = rawNumber(*size, "height"))
            patch.setHeight(*height);
    }
    applyAnimations(element, patch, path, observer, hasFiniteAnimation);
    // There is no auto_center for patches, and a missing x or y sets that part of the pivot to 0.
    if (const TiXmlElement* pivot = child(element, "pivot"))
        patch.setPivot(Vector2(readAttr<float>(pivot, "x", 0.0f), readAttr<float>(pivot, "y", 0.0f)));
    if (const TiXmlElement* scale = child(element, "scale"))
        patch.setSizeScale(readAttrChecked<float>(scale, "value"));
    // Patches have no picking of their own; the attribute is still required.
    if (const TiXmlElement* interactive = child(element, "interactive"))
        readAttrChecked<bool>(interactive, "value");
    applyEnabled(child(element, "enable"), patch);
    // The same helper as for objects, but on an element of its own name and with the patch's own
    // setter.
    applyAlpha(child(element, "patch_alpha"), patch, [&](float value) { patch.setPatchAlpha(value); });
    if (const TiXmlElement* visible = child(element, "visible"))
        patch.setVisible(readAttrChecked<bool>(visible, "value"));
}

// Texts read neither rotationZ nor animation, which is why this form has no observer and no
// finite-animation flag.
void fillPropertiesFromXml(const TiXmlElement& element, SceneText& text, const std::string& path)
{
    applyPosition(child(element, "position"), text);
    if (const TiXmlElement* size = child(element, "size"))
    {
        if (const std::optional<float> width = rawNumber(*size, "width"))
            text.setWidth(*width);
        if (const std::optional<float> height = rawNumber(*size, "height"))
            text.setHeight(*height);
    }
    applyEnabled(child(element, "enabled"), text);
    applyAlpha(child(element, "alpha"), text, [&](float value) { text.setAlpha(value); });
    if (const TiXmlElement* visible = child(element, "visible"))
        text.setVisible(readAttrChecked<bool>(visible, "value"));
    if (const TiXmlElement* font = child(element, "font"))
        text.setFont(FontMan::instance()->getFont(resolvedSource(*font, path)));
    // The attribute is mandatory once the element is there, unlike the mul of a lightning's
    // `time`, which falls back to 1.
    if (const TiXmlElement* interval = child(element, "interval"))
        text.setInterval(readAttrChecked<float>(interval, "mul"));
    applyAlignment(child(element, "align"), text);
    applyTextColours(child(element, "color"), text);
    applyString(child(element, "string"), text);
    if (const TiXmlElement* material = child(element, "material"))
        text.setMaterial(*loadMaterial(*material, path));
}

void fillPropertiesFromXml(const TiXmlElement& element, SceneTextEx& text, const std::string& path)
{
    // The cast selects the SceneText overload. Without it the call would match this very function
    // again and never return.
    fillPropertiesFromXml(element, static_cast<SceneText&>(text), path);
    const TiXmlElement* fade = child(element, "characterwise_fade");
    if (!fade)
        return;
    // The three attributes are all read before a fade starts, so a missing one throws with no fade
    // begun, although the ordinary text properties are already set.
    const bool fadeIn = readAttrChecked<bool>(fade, "in");
    // The XML gives milliseconds and the fade calls get a thousandth of that: 50 becomes 0.05.
    const float timePerChar = readAttrChecked<float>(fade, "time_per_char_ms") / 1000.0f;
    const float nextCharDelay = readAttrChecked<float>(fade, "next_char_delay_ms") / 1000.0f;
    if (fadeIn)
        text.startCharacterwiseFadeIn(timePerChar, nextCharDelay);
    else
        text.startCharacterwiseFadeOut(timePerChar, nextCharDelay);
    // Comes after the start call so that the pause is applied to the fade just begun.
    if (readAttr<bool>(fade, "paused", false))
        text.setCharacterwiseFadePaused(true);
}

void fillPropertiesFromXml(const TiXmlElement& element, Lightning& lightning, const std::string& path)
{
    applyPosition(child(element, "position"), lightning);
    applyEnabled(child(element, "enabled"), lightning);
    applyBoltLook(element, lightning, path);
    // A missing coordinate becomes 0, so the element moves the whole end point. If the element is
    // absent, that end stays where it was.
    if (const TiXmlElement* target = child(element, "target"))
        lightning.setTarget(Vector2(readAttr<float>(target, "x", 0.0f), readAttr<float>(target, "y", 0.0f)));
    if (const TiXmlElement* source = child(element, "source"))
        lightning.setSource(Vector2(readAttr<float>(source, "x", 0.0f), readAttr<float>(source, "y", 0.0f)));
    applyBoltShape(element, lightning);
}

void fillPropertiesFromXml(const TiXmlElement& element, RandomLightning& lightning, const std::string& path)
{
    applyPosition(child(element, "position"), lightning);
    applyEnabled(child(element, "enabled"), lightning);
    // Position and enabled state go to the random lightning itself, while look and shape go to the
    // bolt inside it.
    applyBoltLook(element, lightning.getLightning(), path);
    if (const TiXmlElement* positions = child(element, "possible_positions"))
    {
        // Each `pos` adds one pair of end points with a shared z. The target is passed before the
        // source, and coordinates left out are 0.
        for (const TiXmlElement* pos = positions->FirstChildElement("pos"); pos; pos = pos->NextSiblingElement("pos"))
            lightning.addPosition(
                Vector2(readAttr<float>(pos, "target_x", 0.0f), readAttr<float>(pos, "target_y", 0.0f)),
                Vector2(readAttr<float>(pos, "source_x", 0.0f), readAttr<float>(pos, "source_y", 0.0f)),
                readAttr<float>(pos, "z", 0.0f));
    }
    if (const TiXmlElement* switchTime = child(element, "switch_time"))
    {
        // Both limits are read before either is used, so a missing max leaves the old range whole.
        const float min = readAttrChecked<float>(switchTime, "min");
        const float max = readAttrChecked<float>(switchTime, "max");
        lightning.setSwitchTimeRange(min, max);
        // The timer is generated after the new range is in place; the other order would keep a
        // first timer made under the old settings.
        lightning.setSwitchTimer(lightning.generateNextSwitchTimer());
    }
    if (const TiXmlElement* idleTime = child(element, "idle_time"))
    {
        const float min = readAttrChecked<float>(idleTime, "min");
        const float max = readAttrChecked<float>(idleTime, "max");
        // Unlike the switch time, this sets just the range and leaves the running timer alone.
        lightning.setIdleTimeRange(min, max);
    }
    if (const TiXmlElement* shuffle = child(element, "shuffle"))
    {
        const bool cyclic = readAttrChecked<bool>(shuffle, "cyclic");
        // The setter is called just for a real change of mode.
        if (cyclic != lightning.isCyclic())
            lightning.setCyclic(cyclic);
    }
    applyBoltShape(element, lightning.getLightning());
}
}
