/*
 * Fills the product's configuration records from "config_velto.xml". loadGameSpecific takes the
 * text from loadFromTexts or from the file, readProductText parses it, and read walks the "velto"
 * element, handing its children to the loadSubConfig overload picked by the record's type. Values
 * go straight into the live records, so a failure half way leaves new and old values mixed until
 * the defaults are put back. setGameSpecificDefaults supplies those defaults, and with them the
 * starting state the loaders need for optional parts they do not reset themselves.
 */
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstdio>
#include <memory>

namespace
{
using TiXmlExt::getFirstChildChecked;
using TiXmlExt::readAttr;
using TiXmlExt::readAttrChecked;
// Every number of the file is finite; speeds, and the times a fade divides
// by, are above 0 as well: a fade of no speed never ends.
using TiXmlExt::readFiniteAttrChecked;
using TiXmlExt::readPositiveAttrChecked;

// Up to eight hexadecimal digits; text without any keeps the colour as it was.
void readColor(const char* text, std::uint32_t& color)
{
    unsigned value = 0;
    // Empty text gives EOF rather than 0, hence the test for exactly 1. Reading stops at the first
    // character that is no digit: "FF8000" gives 0x00FF8000, with an alpha of 0, while "#FF8000"
    // is refused at once.
    if (std::sscanf(text, "%8X", &value) != 1)
    {
        ORB_LOG_ERROR("Bad lexical cast '%s' -> '%s'", text, "color");
        return;
    }
    color = value;
}

void readColorChecked(const TiXmlElement& element, const char* name, std::uint32_t& color)
{
    readColor(TiXmlExt::attributeTextChecked(&element, name), color);
}

// An absent attribute is read as "0" and so replaces the record's default: a border colour of
// 0xFFFF0000 becomes 0. Unreadable text is logged instead and leaves the default standing.
void readOptionalColor(const TiXmlElement& element, const char* name, std::uint32_t& color)
{
    const char* text = TiXmlExt::attributeText(&element, name);
    readColor(text ? text : "0", color);
}

// Relative paths are taken from the product file's folder, the root.
std::string readPathChecked(const TiXmlElement& element, const char* name)
{
    return makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(&element, name),
                                    std::string("/") + SpecFsmConfig::productFileName);
}

// "font": "src", "color", and optionally "draw_border" and "border_color".
void readFontBlock(const TiXmlElement& font, TextFontConfig& record)
{
    record.fontPath = readPathChecked(font, "src");
    readColorChecked(font, "color", record.color);
    record.drawBorder = readAttr<bool>(&font, "draw_border", false);
    readOptionalColor(font, "border_color", record.borderColor);
}

void readIntPair(const TiXmlElement& element, std::int32_t (&pair)[2])
{
    pair[0] = readAttrChecked<int>(&element, "x");
    pair[1] = readAttrChecked<int>(&element, "y");
}

Vector2 readVector2(const TiXmlElement& element, const char* x, const char* y)
{
    return {readFiniteAttrChecked(element, x), readFiniteAttrChecked(element, y)};
}

// Makes a subtype's id its index by demanding the ids in file order from 0, without gaps or
// repeats. A failure leaves by exception, with the list emptied or partly filled.
void readMarkerSubtypes(const TiXmlElement& markers, const std::string& basePath, Gamecore::MapMarkerType type,
                        std::vector<MapMarkerSubtypeConfig>& subtypes)
{
    const TiXmlElement& ofType = getFirstChildChecked(markers, Gamecore::getStringForMapMarkerType(type));
    // Drops the placeholder from setGameSpecificDefaults. With it still there the size would be 1,
    // and the first subtype, id 0, would be refused below.
    subtypes.clear();
    // Base path and name are joined as plain text without a separator, so a folder has to end in a
    // slash: "maps/" and "pin" give "maps/pin".
    const auto texture = [&](const TiXmlElement& subtype, const char* name) {
        return makeAbsoluteResourcePath((basePath + readAttrChecked<std::string>(&subtype, name)).c_str(),
                                        std::string("/") + SpecFsmConfig::productFileName);
    };
    for (const TiXmlElement* subtype = ofType.FirstChildElement("subtype"); subtype;
         subtype = subtype->NextSiblingElement("subtype"))
    {
        const unsigned id = readAttrChecked<unsigned>(subtype, "id");
        // The size so far is the next id wanted: of the ids 0, 1, 3 the third fails, as the size
        // is then 2.
        if (id != subtypes.size())
        {
            ORB_LOG_ERROR("wrong map marker subtype id %d (expecting %d) for type %d", static_cast<int>(id),
                          static_cast<int>(subtypes.size()), static_cast<int>(type));
            throw TiXmlExt::Exception();
        }
        MapMarkerSubtypeConfig read;
        read.normal = texture(*subtype, "normal");
        read.hover = texture(*subtype, "hover");
        read.clicked = texture(*subtype, "clicked");
        read.mask = texture(*subtype, "mask");
        read.pivotX = readAttrChecked<int>(subtype, "pivot_x");
        read.pivotY = readAttrChecked<int>(subtype, "pivot_y");
        subtypes.push_back(std::move(read));
    }
    // Refusing an empty list keeps index 0 present for a type that has been read, as it is in the
    // defaults.
    if (subtypes.empty())
    {
        ORB_LOG_ERROR("no map marker subtypes specified for type %d", static_cast<int>(type));
        throw TiXmlExt::Exception();
    }
}
}

// Lends the product text to a single load: loadGameSpecific finds productText_ set and leaves the
// file alone. The view copies nothing, so the caller's text has to last until this returns.
bool SpecFsmConfig::loadFromTexts(std::string_view config, std::string_view product)
{
    productText_ = product;
    const bool loaded = loadFromText(config);
    // Without the reset a later load would read this view again, whose characters may be gone by
    // then, instead of the file.
    productText_.reset();
    return loaded;
}

// Assigns into the existing records, so pointers to the records stay good, though pointers to list
// elements inside them do not. The plain numbers repeat the initial values in the class, so change
// both together.
void SpecFsmConfig::setGameSpecificDefaults()
{
    menuButtonsStartFadeDelay_ = 0.0f;
    menuButtonsFadeSpeed_ = 1.0f;
    journal_ = JournalConfig{};
    // A fresh JournalConfig has empty lists. One blank subtype for each type makes index 0 exist
    // even when no file has been loaded.
    for (std::vector<MapMarkerSubtypeConfig>& subtypes : journal_.markerSubtypes)
        subtypes.assign(1, MapMarkerSubtypeConfig{});
    skipPuzzleFadeTime_ = 1.0f;
    hintsLamp_ = HintsLampConfig{};
    newGoalVfxPlayTime_ = 0.0f;
    inventoryTooltip_ = InventoryTooltipConfig{};
    inventoryTooltipClue_ = InventoryTooltipConfig{};
    cursorTooltip_ = CursorTooltipConfig{};
    reactiveTooltip_ = CursorTooltipConfig{};
    hintsVfx_ = FlyVfxConfig{};
    journalUpdateVfx_ = FlyVfxConfig{};
    transitHintsVfx_ = TransitHintsVfxConfig{};
    commonReactives_ = ReactiveTextsConfig{};
    mouseReactives_ = MouseReactivesConfig{};
    newGoalNotifications_ = NewGoalNotificationConfig{};
    hintBottleNotChargedText_ = HintBottleTextConfig{};
}

bool SpecFsmConfig::loadGameSpecific(const TiXmlElement&)
{
    // Asks whether a text was given, not whether it has content: an empty one is still parsed, and
    // the file is not opened in its place.
    if (productText_)
        return readProductText(*productText_);
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(productFileName);
    if (!text)
    {
        ORB_LOG_ERROR("%s: could not open file \"%s\"", className().c_str(), productFileName);
        return false;
    }
    return readProductText(text.get());
}

// Fails in two ways that the caller must both expect: false for text that does not parse, an
// exception for a missing "velto" or for a failure inside read, which returns nothing.
bool SpecFsmConfig::readProductText(std::string_view text)
{
    TiXmlDocument document(productFileName);
    if (!TiXmlExt::parseDocument(document, text))
    {
        ORB_LOG_ERROR("%s: could not parse file \"%s\": %s", className().c_str(), productFileName,
                      document.ErrorDesc());
        return false;
    }
    const TiXmlElement* velto = document.FirstChildElement("velto");
    if (!velto)
    {
        ORB_LOG_ERROR("%s: absent tag \"%s\"", productFileName, "velto");
        throw TiXmlExt::ElementException(productFileName, "velto");
    }
    // The element lives in the local document and dies with it; the loaders copy strings and
    // numbers out and keep no pointer to it.
    read(*velto);
    return true;
}

// Stops at the first failure: if "transit_hints_vfx" is missing, the journal, the bubbles and both
// flight effects have already changed, but the reactives have not. The elements looked up here are
// required; optional ones occur only inside the loaders.
void SpecFsmConfig::read(const TiXmlElement& velto)
{
    const TiXmlElement& buttons = getFirstChildChecked(getFirstChildChecked(velto, "menu"), "buttons");
    menuButtonsFadeSpeed_ = readPositiveAttrChecked(buttons, "fade_speed");
    menuButtonsStartFadeDelay_ = readFiniteAttrChecked(buttons, "start_fade_delay");

    loadSubConfig(getFirstChildChecked(velto, "journal"), journal_);

    const TiXmlElement& hudSections = getFirstChildChecked(velto, "hud_sections");
    skipPuzzleFadeTime_ = readFiniteAttrChecked(getFirstChildChecked(hudSections, "skip_puzzle"), "fade_time");
    const TiXmlElement& lamp = getFirstChildChecked(getFirstChildChecked(hudSections, "hints"), "lamp");
    hintsLamp_.fadeTime = readFiniteAttrChecked(lamp, "fade_time");
    hintsLamp_.particlesSwitchTime = readFiniteAttrChecked(lamp, "particles_switch_time");
    newGoalVfxPlayTime_ = readFiniteAttrChecked(
        getFirstChildChecked(getFirstChildChecked(hudSections, "journal"), "new_goal_vfx"), "play_time");

    const TiXmlElement& bubbles = getFirstChildChecked(velto, "bubbles");
    // The four bubbles share two formats, the inventory pair one and the cursor and reactive pair
    // the other, so a change to either loader touches two records.
    loadSubConfig(getFirstChildChecked(bubbles, "inventory_tooltip"), inventoryTooltip_);
    loadSubConfig(getFirstChildChecked(bubbles, "inventory_tooltip_clue"), inventoryTooltipClue_);
    loadSubConfig(getFirstChildChecked(bubbles, "cursor_tooltip"), cursorTooltip_);
    loadSubConfig(getFirstChildChecked(bubbles, "reactive_tooltip"), reactiveTooltip_);

    loadSubConfig(getFirstChildChecked(velto, "hints_vfx"), hintsVfx_);
    loadSubConfig(getFirstChildChecked(velto, "journal_update_vfx"), journalUpdateVfx_);
    loadSubConfig(getFirstChildChecked(velto, "transit_hints_vfx"), transitHintsVfx_);
    loadSubConfig(getFirstChildChecked(getFirstChildChecked(velto, "reactives"), "common"), commonReactives_);
    loadSubConfig(getFirstChildChecked(velto, "mouse_reactives"), mouseReactives_);
    loadSubConfig(getFirstChildChecked(velto, "new_goal_notifications"), newGoalNotifications_);
    loadSubConfig(getFirstChildChecked(velto, "hint_bottle_not_charged_text"), hintBottleNotChargedText_);
}

void SpecFsmConfig::loadSubConfig(const TiXmlElement& element, JournalConfig& record)
{
    record.openCloseSpeed = readPositiveAttrChecked(getFirstChildChecked(element, "open_close"), "speed");
    record.switchModeSpeed = readPositiveAttrChecked(getFirstChildChecked(element, "switch_mode"), "speed");
    const TiXmlElement& markers = getFirstChildChecked(element, "markers");
    const std::string basePath = readAttrChecked<std::string>(&markers, "texture_base_path");
    // Both types have to be present under "markers". A type not listed here is not read and keeps
    // its default subtype.
    for (const Gamecore::MapMarkerType type : {Gamecore::MMT_Story, Gamecore::MMT_Goal})
        readMarkerSubtypes(markers, basePath, type, record.markerSubtypes[type]);
}

void SpecFsmConfig::loadSubConfig(const TiXmlElement& element, InventoryTooltipConfig& record)
{
    readFontBlock(getFirstChildChecked(element, "font"), record.font);
    readIntPair(getFirstChildChecked(element, "text_offset"), record.textOffset);
    readIntPair(getFirstChildChecked(element, "image_center_offset"), record.imageCenterOffset);
    record.showDelay = readFiniteAttrChecked(getFirstChildChecked(element, "show"), "delay");
}

// "font" and "clip" are required, the other four elements optional. One that is present must be
// complete: a "show" with a delay but no threshold is a failure, not a default.
void SpecFsmConfig::loadSubConfig(const TiXmlElement& element, CursorTooltipConfig& record)
{
    readFontBlock(getFirstChildChecked(element, "font"), record.font);
    // Set before "show" is looked for, so that a file without it gives these defaults rather than
    // what the record held before.
    record.showDelay = 0.0f;
    record.mouseMovePixelThresholdSquared = 1.0f;
    if (const TiXmlElement* show = element.FirstChildElement("show"))
    {
        record.showDelay = readFiniteAttrChecked(*show, "delay");
        // Stored as written, with no squaring here: a threshold of 4 pixels is written as 16.
        record.mouseMovePixelThresholdSquared = readFiniteAttrChecked(*show, "mouse_move_pixel_threshold_squared");
    }
    record.minTimeRepeatable = 0.0f;
    record.minTimeNonRepeatable = 0.0f;
    if (const TiXmlElement* hide = element.FirstChildElement("mouse_move_hide"))
    {
        record.minTimeRepeatable = readFiniteAttrChecked(*hide, "min_time_repeatable");
        record.minTimeNonRepeatable = readFiniteAttrChecked(*hide, "min_time_non_repeatable");
    }
    // When absent, this and "auto_hide" leave the record as it was, unlike the timings above, so
    // having no value depends on the record having been reset first.
    if (const TiXmlElement* width = element.FirstChildElement("default_width"))
        record.defaultWidth = readFiniteAttrChecked(*width, "value");
    if (const TiXmlElement* autoHide = element.FirstChildElement("auto_hide"))
    {
        const float delay = readFiniteAttrChecked(*autoHide, "delay");
        // Zero or less means no delay at all: 2.5 is stored, while 0 becomes an empty optional, so
        // readers need no special case for 0.
        record.autoHideDelay = delay > 0.0f ? std::optional<float>(delay) : std::nullopt;
    }
    const TiXmlElement& clip = getFirstChildChecked(element, "clip");
    // The values fill Clip by position, in the order its fields are declared; reordering one side
    // alone would swap edges and still compile.
    record.clip = {readFiniteAttrChecked(clip, "left"), readFiniteAttrChecked(clip, "top"),
                   readFiniteAttrChecked(clip, "right"), readFiniteAttrChecked(clip, "bottom")};
}

void SpecFsmConfig::loadSubConfig(const TiXmlElement& element, FlyVfxConfig& record)
{
    record.particlePath = readPathChecked(getFirstChildChecked(element, "particle"), "src");
    record.startPosition = readVector2(getFirstChildChecked(element, "start_position"), "x", "y");
    record.moveTime = readFiniteAttrChecked(getFirstChildChecked(element, "move_time"), "sec");
    // These stand when "direct_shot_limits" is absent; if the element is there, it has to give all
    // three.
    record.directShotMinX = 0.0f;
    record.directShotMaxY = 768.0f;
    record.catmullRomExtraPointsOffset = 0.0f;
    if (const TiXmlElement* limits = element.FirstChildElement("direct_shot_limits"))
    {
        record.directShotMinX = readFiniteAttrChecked(*limits, "min_x");
        record.directShotMaxY = readFiniteAttrChecked(*limits, "max_y");
        record.catmullRomExtraPointsOffset = readFiniteAttrChecked(*limits, "catmull_rom_extra_points_offset");
    }
    if (const TiXmlElement* finalVfx = element.FirstChildElement("final_vfx"))
    {
        // A "final_vfx" without a "particle" is a failure. After the first one the loop goes by
        // position, not by name: later siblings are read as particles whatever their tag, while
        // elements ahead of it are passed over.
        for (const TiXmlElement* particle = &getFirstChildChecked(*finalVfx, "particle"); particle;
             particle = particle->NextSiblingElement())
        {
            FlyVfxParticle read;
            read.z = TiXmlExt::readFiniteAttr(*particle, "z", 0.0f);
            read.zeroPos = readAttr<bool>(particle, "zero_pos", false);
            read.path = readPathChecked(*particle, "src");
            read.runTime = readFiniteAttrChecked(*particle, "run_time");
            // Appends without clearing, so the list has to be empty at the start, as
            // setGameSpecificDefaults leaves it.
            record.finalVfx.push_back(std::move(read));
        }
    }
}

void SpecFsmConfig::loadSubConfig(const TiXmlElement& element, TransitHintsVfxConfig& record)
{
    // Runs parallel to the record's textures: index 3 is "up_right" in both. The loop below counts
    // by the array's size, so each slot needs a name here, in the same order.
    static constexpr const char* directions[] = {"left",  "up_left",    "up",   "up_right",
                                                 "right", "down_right", "down", "down_left"};
    record.z = TiXmlExt::readFiniteAttr(element, "z", 0.0f);
    const TiXmlElement& textures = getFirstChildChecked(element, "textures");
    for (std::size_t i = 0; i < record.textures.size(); ++i)
        record.textures[i] = readPathChecked(getFirstChildChecked(textures, directions[i]), "src");
    const TiXmlElement& appear = getFirstChildChecked(element, "appear");
    record.appearSpeed = readPositiveAttrChecked(appear, "speed");
    record.appearMaxScale = readFiniteAttrChecked(appear, "max_scale");
    const TiXmlElement& disappear = getFirstChildChecked(element, "disappear");
    record.disappearSpeed = readPositiveAttrChecked(disappear, "speed");
    record.disappearDelay = readFiniteAttrChecked(disappear, "delay");
}

void SpecFsmConfig::loadSubConfig(const TiXmlElement& element, ReactiveTextsConfig& record)
{
    const TiXmlElement& texts = getFirstChildChecked(element, "texts");
    const Vector2 start = readVector2(getFirstChildChecked(texts, "start_position"), "x", "y");
    // The file gives x and y, and z is fixed at 0. The velocity below is built the same way, so it
    // adds no movement in depth.
    record.startPosition = {start.x, start.y, 0.0f};
    record.maxWidth = readFiniteAttrChecked(getFirstChildChecked(texts, "width"), "max");
    readFontBlock(getFirstChildChecked(texts, "font"), record.font);
    record.maxVisible = readAttrChecked<unsigned>(&texts, "max_visible");
    record.verticalStride = readFiniteAttrChecked(texts, "vertical_stride");
    record.strideTime = readFiniteAttrChecked(texts, "stride_time");
    record.appearingTime = readPositiveAttrChecked(getFirstChildChecked(element, "appearing"), "time");
    const TiXmlElement& floating = getFirstChildChecked(element, "floating");
    const Vector2 velocity =
        readVector2(getFirstChildChecked(floating, "movement"), "velocity_x_per_sec", "velocity_y_per_sec");
    record.velocity = {velocity.x, velocity.y, 0.0f};
    const TiXmlElement& offset = getFirstChildChecked(floating, "characters_offset");
    // The one value of the offset that must be above 0; frequency, amplitude and speed need only
    // be finite.
    record.charactersOffsetStartTime = readPositiveAttrChecked(offset, "start_time");
    record.charactersOffsetFrequency = readFiniteAttrChecked(offset, "frequency");
    record.charactersOffsetAmplitude = readFiniteAttrChecked(offset, "amplitude");
    record.charactersOffsetSpeedX = readFiniteAttrChecked(offset, "speed_x_per_sec");
    const TiXmlElement& hiding = getFirstChildChecked(element, "hiding");
    record.hidingDelay = readFiniteAttrChecked(hiding, "delay");
    record.hidingTime = readPositiveAttrChecked(hiding, "time");
    record.hidingFinalScale = readFiniteAttrChecked(hiding, "final_scale");
}

void SpecFsmConfig::loadSubConfig(const TiXmlElement& element, MouseReactivesConfig& record)
{
    // Unlike the other font blocks, border and border colour are required.
    const TiXmlElement& font = getFirstChildChecked(element, "font");
    record.font.fontPath = readPathChecked(font, "src");
    record.font.drawBorder = readAttrChecked<bool>(&font, "border");
    // The attribute is required, but text without hexadecimal digits is only logged: a freshly
    // reset record then keeps its white text, and likewise its black border below.
    readColorChecked(font, "color", record.font.color);
    readColorChecked(font, "border_color", record.font.borderColor);
    record.showTime = readFiniteAttrChecked(getFirstChildChecked(element, "show_time"), "sec");
    record.mouseDisplace = readVector2(getFirstChildChecked(element, "mouse_displace"), "x", "y");
}

void SpecFsmConfig::loadSubConfig(const TiXmlElement& element, NewGoalNotificationConfig& record)
{
    const TiXmlElement& texts = getFirstChildChecked(element, "texts");
    record.center = readVector2(texts, "center_x", "center_y");
    record.headerToNameOffsetX = readFiniteAttrChecked(texts, "header_to_name_offset_x");
    // Name and header share one format and go to the NotificationTextConfig overload, each with
    // its own font, colour and vertical offset.
    loadSubConfig(getFirstChildChecked(texts, "name"), record.name);
    loadSubConfig(getFirstChildChecked(texts, "header"), record.header);
    record.appearingTime = readPositiveAttrChecked(getFirstChildChecked(element, "appearing"), "time");
    const TiXmlElement& hiding = getFirstChildChecked(element, "hiding");
    record.hidingDelay = readFiniteAttrChecked(hiding, "delay");
    record.hidingMinDelay = readFiniteAttrChecked(hiding, "min_delay");
    record.hidingTime = readPositiveAttrChecked(hiding, "time");
    record.hidingFinalScale = readFiniteAttrChecked(hiding, "final_scale");
}

// Repeats the steps of readFontBlock, which cannot serve here because it looks for the path under
// "src". The border rules are the same: when absent, no border and colour 0.
void SpecFsmConfig::loadSubConfig(const TiXmlElement& element, NotificationTextConfig& record)
{
    // The font is an attribute of the text's element here, not a child.
    record.offsetY = readFiniteAttrChecked(element, "offset_y");
    record.font.fontPath = readPathChecked(element, "font");
    readColorChecked(element, "color", record.font.color);
    record.font.drawBorder = readAttr<bool>(&element, "draw_border", false);
    readOptionalColor(element, "border_color", record.font.borderColor);
}

void SpecFsmConfig::loadSubConfig(const TiXmlElement& element, HintBottleTextConfig& record)
{
    // Not passed through readPathChecked, so a relative path stays relative, unlike the other font
    // paths read here.
    record.fontPath = readAttrChecked<std::string>(&element, "font");
    const Vector2 position = readVector2(element, "pos_x", "pos_y");
    record.position = {position.x, position.y, 0.0f};
    record.showTime = readFiniteAttrChecked(element, "show_time");
}
