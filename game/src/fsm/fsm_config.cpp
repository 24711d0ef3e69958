/*
 * Fills the game's settings from one XML file, all or nothing. initialize() and resourceChanged()
 * both go through load(), which hands the file's text to loadFromText(); there read() takes the
 * common settings section by section, and loadGameSpecific() follows. The helpers at the top turn
 * attributes into values and throw on a bad one, and the catch in loadFromText() then puts the
 * defaults back. Defaults must also be set before reading, because read() writes straight into the
 * fields and appends to some of the lists.
 */
#include "game/src/fsm/fsm_config.h"

#include "game/src/gamecore/damper.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>

#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace
{
using TiXmlExt::getFirstChildChecked;
using TiXmlExt::readAttr;
using TiXmlExt::readAttrChecked;

// A check of a value failed; the message is logged where it is thrown.
class InvalidValue : public TiXmlExt::Exception
{
};

// Every number of the file is finite: a step of infinite time or speed
// leaves nothing but infinities and NaNs behind.
float number(const TiXmlElement& element, const char* name)
{
    return TiXmlExt::readFiniteAttrChecked(element, name);
}

// Both ends are allowed: 0 and 1 pass, while 1.2 throws and so rejects the whole file, not just
// this volume.
float volume(const TiXmlElement& element)
{
    const float value = number(element, "default_volume");
    if (!(value >= 0.0f && value <= 1.0f))
    {
        ORB_LOG_ERROR("%s: invalid default_volume %g of \"%s\" (must be 0 to 1)", FsmConfig::fileName, value,
                      element.Value());
        throw InvalidValue();
    }
    return value;
}

// Reads the "ms" attribute of the named child and gives seconds: a child with ms="500" yields 0.5.
float milliseconds(const TiXmlElement& element, const char* name)
{
    return number(getFirstChildChecked(element, name), "ms") * 0.001f;
}

// The config file's own path, written from the root, is the base against which the attribute's
// path is made absolute.
std::string path(const TiXmlElement& element, const char* name)
{
    return makeAbsoluteResourcePath(readAttrChecked<std::string>(&element, name).c_str(),
                                    std::string("/") + FsmConfig::fileName);
}

// Reads up to eight hexadecimal digits. No alpha is filled in for a shorter text: "FF8000" gives
// 0x00FF8000, with the top byte zero. A text that doesn't begin with a hexadecimal number is
// logged and reported as a bad attribute.
std::uint32_t color(const TiXmlElement& element, const char* name)
{
    const char* text = TiXmlExt::attributeTextChecked(&element, name);
    unsigned value = 0;
    if (std::sscanf(text, "%8X", &value) != 1)
    {
        ORB_LOG_ERROR("Bad lexical cast '%s' -> '%s'", text, "color");
        TiXmlExt::throwBadAttribute(&element, name);
    }
    return value;
}

// Far beyond any wanted speed-up: the spring would jump rather than move.
constexpr float kMostTimeMul = 100.0f;
// Every flush walks all backup slots, and the profile list shows every profile.
constexpr int kMostAutoBackups = 99;
constexpr int kMostProfiles = 1000;

// The time of a stock that refills in `seconds`, as the share refilled per second.
float refillRate(float seconds)
{
    // 20 seconds give 0.05 of the stock per second. Zero or a negative time can't be divided by
    // sensibly and stands for no waiting: at 10000 per second the stock is full within a
    // ten-thousandth of a second.
    return seconds > 0.0f ? 1.0f / seconds : 10000.0f;
}

// Takes the spring's attributes from whatever element it is given, so a panel's element can carry
// them beside its own. Stiffness, damping and mass are required; eps and time_mul have defaults.
FsmConfigValues::Spring spring(const TiXmlElement& element)
{
    FsmConfigValues::Spring spring;
    spring.stiffness = number(element, "stiffness");
    spring.damping = number(element, "damping");
    spring.mass = number(element, "mass");
    // Every step divides by it: none never settles, a negative one diverges.
    if (!(spring.mass > 0.0f))
    {
        ORB_LOG_ERROR("%s: invalid mass %g of spring \"%s\" (must be above 0)", FsmConfig::fileName, spring.mass,
                      element.Value());
        throw InvalidValue();
    }
    // Stiffness and damping have no limits of their own here. What counts is whether the three
    // numbers together come to rest at the damper's largest step, so changing one of them can make
    // a spring fail that passed before. The mass is checked first because this test uses it.
    if (!Gamecore::Damper<float>::settles(spring.stiffness, spring.damping, spring.mass))
    {
        ORB_LOG_ERROR("%s: spring \"%s\" of stiffness %g, damping %g and mass %g never comes to rest at steps of %g s",
                      FsmConfig::fileName, element.Value(), spring.stiffness, spring.damping, spring.mass,
                      Gamecore::Damper<float>::kLargestStep);
        throw InvalidValue();
    }
    spring.eps = TiXmlExt::readFiniteAttr(element, "eps", 0.001f);
    // The spring is at rest once both its offset and its speed are within it.
    if (!(spring.eps > 0.0f))
    {
        ORB_LOG_ERROR("%s: invalid eps %g of spring \"%s\" (must be above 0)", FsmConfig::fileName, spring.eps,
                      element.Value());
        throw InvalidValue();
    }
    spring.timeMul = readAttr<float>(&element, "time_mul", 1.0f);
    // This attribute is read without the finite check, so the condition has to do that work: a NaN
    // fails both comparisons and an infinity fails the upper one. 100 still passes, 0 doesn't.
    if (!(spring.timeMul > 0.0f && spring.timeMul <= kMostTimeMul))
    {
        ORB_LOG_ERROR("%s: invalid time_mul %g of spring \"%s\" (must be above 0 and at most %g)", FsmConfig::fileName,
                      spring.timeMul, element.Value(), kMostTimeMul);
        throw InvalidValue();
    }
    return spring;
}

// Keeps the directories in the file's order. An element without any "dir" gives an empty list,
// which is no error.
std::vector<FsmConfigValues::ResourceDir> resourceDirs(const TiXmlElement& element)
{
    std::vector<FsmConfigValues::ResourceDir> dirs;
    for (const TiXmlElement* dir = element.FirstChildElement("dir"); dir; dir = dir->NextSiblingElement("dir"))
        dirs.push_back({path(*dir, "src"), readAttrChecked<bool>(dir, "recursive")});
    return dirs;
}

FsmConfigValues::Rect rect(const TiXmlElement& element)
{
    return {readAttrChecked<int>(&element, "left"), readAttrChecked<int>(&element, "top"),
            readAttrChecked<int>(&element, "right"), readAttrChecked<int>(&element, "bottom")};
}

// The numbers sit in a "y_values" child, which leaves the element itself free for the spring and
// times of the same panel.
FsmConfigValues::PanelPositions positions(const TiXmlElement& element)
{
    const TiXmlElement& values = getFirstChildChecked(element, "y_values");
    return {number(values, "visible"), number(values, "hidden")};
}

FsmConfigValues::Font font(const TiXmlElement& element)
{
    FsmConfigValues::Font font;
    // The font's name is kept as written, not made absolute as the paths elsewhere are.
    font.font = readAttrChecked<std::string>(&element, "src");
    // The main colour is required. The border colour is looked for first, so leaving it out keeps
    // the default, while one that is present but unreadable still fails the load.
    font.color = color(element, "color");
    if (TiXmlExt::attributeText(&element, "border_color"))
        font.borderColor = color(element, "border_color");
    return font;
}

Vector2 vector2(const TiXmlElement& element, const char* x, const char* y)
{
    return {number(element, x), number(element, y)};
}

// The file gives only two coordinates; z is set to 0.
Vector3 vector3(const TiXmlElement& element, const char* x, const char* y)
{
    return {number(element, x), number(element, y), 0.0f};
}

// The match is exact, including case: "survey" is found, "Survey" gives nothing, and the caller
// then rejects the file.
std::optional<Edition> editionNamed(const std::string& text)
{
    if (text == "original")
        return Edition::Original;
    if (text == "collectors")
        return Edition::Collectors;
    if (text == "survey")
        return Edition::Survey;
    if (text == "screensaver")
        return Edition::Screensaver;
    return std::nullopt;
}
}

bool FsmConfig::initialize()
{
    const bool loaded = load();
    // Called after a failed load too, so it may find nothing but defaults in the fields.
    onInitialized();
    return loaded;
}

bool FsmConfig::load()
{
    // Needed here although loadFromText() does the same: a file that can't be opened returns
    // before that call, and would otherwise leave the values of an earlier load in place.
    setDefaults();
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(fileName);
    if (!text)
    {
        ORB_LOG_ERROR("%s: could not open file \"%s\"", className().c_str(), fileName);
        return false;
    }
    return loadFromText(text.get());
}

bool FsmConfig::loadFromText(std::string_view text)
{
    // Without this a second load would mix with the first: optional elements now absent would keep
    // their old values, and a file with two keyboard layouts would append two more to the list.
    setDefaults();
    // Named so that every line about one of its elements names the file.
    TiXmlDocument document(fileName);
    if (!TiXmlExt::parseDocument(document, text))
    {
        ORB_LOG_ERROR("%s: could not parse file \"%s\": %s", className().c_str(), fileName, document.ErrorDesc());
        return false;
    }
    try
    {
        const TiXmlElement* config = document.FirstChildElement("config");
        if (!config)
        {
            ORB_LOG_ERROR("%s: absent tag \"%s\"", className().c_str(), "config");
            throw TiXmlExt::ElementException(fileName, "config");
        }
        // The common settings come first, so loadGameSpecific() can rely on them being filled.
        // When it returns false the outcome is the same as after an exception: defaults and a
        // failed load.
        read(*config);
        if (!loadGameSpecific(*config))
        {
            setDefaults();
            return false;
        }
    }
    catch (const TiXmlExt::Exception& failure)
    {
        ORB_LOG_ERROR("%s: could not parse file \"%s\": %s caught", className().c_str(), fileName,
                      boost::core::demangle(typeid(failure).name()).c_str());
        // read() may have stopped halfway, with some fields from the file and some not; the reset
        // leaves no such mixture behind.
        setDefaults();
        return false;
    }
    return true;
}

void FsmConfig::setDefaults()
{
    // Only the FsmConfigValues part is replaced by a fresh one. Fields declared outside it are
    // untouched by this line and depend on setGameSpecificDefaults().
    static_cast<FsmConfigValues&>(*this) = FsmConfigValues{};
    setGameSpecificDefaults();
}

void FsmConfig::resourceChanged(const std::string& path)
{
    ORB_LOG_WARNING("%s: \"%s\" has changed, reloading!", className().c_str(), path.c_str());
    // Goes to load() rather than initialize(), so onInitialized() isn't run again. If the changed
    // file is bad, the defaults replace the values used so far.
    load();
}

std::string FsmConfig::className() const
{
    return boost::core::demangle(typeid(*this).name());
}

void FsmConfig::read(const TiXmlElement& config)
{
    // Outside developer mode the element isn't even looked at and the default edition stays. In
    // developer mode it may be missing, but if present it must name a known edition.
    if (GlobalConfig::instance().devMode_)
        if (const TiXmlElement* edition = config.FirstChildElement("edition"))
        {
            const std::string type = readAttrChecked<std::string>(edition, "type");
            const std::optional<Edition> named = editionNamed(type);
            if (!named)
            {
                ORB_LOG_ERROR("%s: unknown edition type '%s'", className().c_str(), type.c_str());
                throw InvalidValue();
            }
            edition_ = *named;
        }
    mainMenuGameRootPath_ = path(getFirstChildChecked(config, "main_menu_game_root_path"), "src");
    gameRootPath_ = path(getFirstChildChecked(config, "game_root_path"), "src");
    // Developer mode reads the "release" attribute, otherwise "final" counts. A missing attribute
    // means true; a missing element keeps the default.
    if (const TiXmlElement* autoPause = config.FirstChildElement("enable_auto_pause"))
        autoPauseEnabled_ = readAttr<bool>(autoPause, GlobalConfig::instance().devMode_ ? "release" : "final", true);
    splashResources_ = resourceDirs(getFirstChildChecked(config, "splash_resources"));
    commonResources_ = resourceDirs(getFirstChildChecked(config, "common_resources"));

    const TiXmlElement& profiles = getFirstChildChecked(config, "profiles");
    const int maxProfiles = TiXmlExt::readIntChecked(profiles, "max_quantity", kMostProfiles);
    // The upper limit was handed to the reader, the lower one is checked here. It must come before
    // the cast, since a negative number would turn into a huge unsigned one.
    if (maxProfiles < 2)
    {
        ORB_LOG_ERROR("invalid max profiles quantity %d (must be at least 2)", maxProfiles);
        throw InvalidValue();
    }
    maxProfiles_ = unsigned(maxProfiles);
    const int autoBackups = TiXmlExt::readIntChecked(profiles, "auto_backups_quantity", kMostAutoBackups);
    // Zero passes, unlike for the profiles.
    if (autoBackups < 0)
    {
        ORB_LOG_ERROR("invalid auto backups quantity %d (must not be negative)", autoBackups);
        throw InvalidValue();
    }
    autoBackupsQuantity_ = unsigned(autoBackups);

    const TiXmlElement& sound = getFirstChildChecked(config, "sound");
    sfxDefaultVolume_ = volume(getFirstChildChecked(sound, "sfx"));
    environmentDefaultVolume_ = volume(getFirstChildChecked(sound, "environment"));
    const TiXmlElement& music = getFirstChildChecked(sound, "music");
    musicDefaultVolume_ = volume(music);
    musicFadeOutTime_ = number(music, "fade_out_time");
    musicCrossFadeTime_ = number(music, "cross_fade_time");

    const TiXmlElement& drag = getFirstChildChecked(config, "drag_and_drop");
    dragDefaultDelay_ = number(drag, "default_delay");
    dragNoMoveDelay_ = number(drag, "no_move_delay");
    const float moveThreshold = number(drag, "move_threshold");
    // Stored squared, so that a squared distance can be compared with it without taking a root: a
    // threshold of 5 becomes 25.
    dragMoveThresholdSquared_ = moveThreshold * moveThreshold;

    const TiXmlElement& loading = getFirstChildChecked(config, "loading_screen");
    // These times are written in milliseconds and stored in seconds, whereas the music and drag
    // times above are stored as written.
    loadingScreenFadeTime_ = milliseconds(loading, "fade_time");
    loadingScreenMinShowTimeBeforeMenu_ = milliseconds(loading, "min_show_time_before_menu");
    menuMusicPlaylist_ = path(getFirstChildChecked(getFirstChildChecked(config, "menu"), "music"), "playlist");

    readCredits(getFirstChildChecked(config, "credits"));
    readLocations(getFirstChildChecked(config, "locations"));

    const TiXmlElement& cutscenes = getFirstChildChecked(config, "cutscenes");
    cutsceneCursorHideTime_ = number(cutscenes, "cursor_hide_time");
    const float mouseMoveThreshold = number(cutscenes, "mouse_move_threshold");
    cutsceneMouseMoveThresholdSquared_ = mouseMoveThreshold * mouseMoveThreshold;

    readHud(getFirstChildChecked(config, "hud"));

    const TiXmlElement& hints = getFirstChildChecked(config, "hints");
    // Both times are turned into rates, so the fields hold shares per second: a larger number in
    // the file makes a smaller one here.
    hintsRefillRate_ = refillRate(number(hints, "refill_time"));
    hintsForceRefillRate_ = refillRate(number(hints, "force_refill_time"));
    hintsParticleSet_ = path(hints, "particle_set");

    const TiXmlElement& penalty = getFirstChildChecked(getFirstChildChecked(config, "hob"), "penalty");
    hobPenaltyTime_ = number(penalty, "time");
    hobPenaltyClicks_ = readAttrChecked<unsigned>(&penalty, "clicks");
    hobPenaltyClicksTime_ = number(penalty, "clicks_time");

    const TiXmlElement& input = getFirstChildChecked(config, "input");
    const TiXmlElement& layouts = getFirstChildChecked(input, "keyboard_layouts");
    // GetText() gives null for an element without text, and a string can't be built from that;
    // such a layout is stored as an empty string and keeps its place in the order.
    for (const TiXmlElement* layout = layouts.FirstChildElement("layout"); layout;
         layout = layout->NextSiblingElement("layout"))
        keyboardLayouts_.emplace_back(layout->GetText() ? layout->GetText() : "");
    const TiXmlElement& alphabet = getFirstChildChecked(input, "alphabet");
    alphabetUsesDefault_ = readAttrChecked<bool>(&alphabet, "use_default");
    alphabetExtraCharacters_ = PhysFsExt::utf8ToWString(TiXmlExt::attributeTextChecked(&alphabet, "extra_characters"));
}

void FsmConfig::readCredits(const TiXmlElement& credits)
{
    const TiXmlElement& fade = getFirstChildChecked(credits, "fade");
    // A fade or a scroll of no speed never ends.
    credits_.fadeSpeed = TiXmlExt::readPositiveAttrChecked(fade, "speed");
    // Kept as a plain name, while the animation sets below are made absolute paths.
    credits_.faderTexture = readAttrChecked<std::string>(&fade, "fader_texture");
    for (const TiXmlElement* animset = credits.FirstChildElement("animset"); animset;
         animset = animset->NextSiblingElement("animset"))
        credits_.animsets.push_back(path(*animset, "src"));

    const TiXmlElement& text = getFirstChildChecked(credits, "text");
    credits_.textStartX = number(text, "start_x");
    credits_.textWidth = number(text, "width");
    credits_.textYStartTop = number(text, "y_start_top");
    // Degrees in the file, radians in the field: 90 becomes about 1.5708.
    credits_.textRotation = number(text, "rotation") * 0.017453292f;

    const TiXmlElement& clipping = getFirstChildChecked(credits, "clipping");
    credits_.clipYMin = number(clipping, "y_min");
    credits_.clipYMax = number(clipping, "y_max");
    // The clipper is optional, so its name is first read with an empty default. Only when one is
    // named are clipper_x and clipper_y required; otherwise texture and position keep their
    // defaults.
    const std::string clipper = readAttr<std::string>(&clipping, "clipper_texture", "");
    if (!clipper.empty())
    {
        credits_.clipperTexture = path(clipping, "clipper_texture");
        credits_.clipperPosition = vector2(clipping, "clipper_x", "clipper_y");
    }

    const TiXmlElement& scroll = getFirstChildChecked(credits, "scroll");
    credits_.scrollPxPerSec = TiXmlExt::readPositiveAttrChecked(scroll, "px_per_sec");
    Vector2 direction = vector2(scroll, "dir_x", "dir_y");
    // Besides fixing the way the text moves, this rules out a zero vector, so the division by the
    // length below can't be by zero.
    if (!(direction.y < 0.0f))
    {
        ORB_LOG_ERROR("Invalid credits scroll direction: y must be < 0");
        throw InvalidValue();
    }
    // Scaled to length 1, so the direction has no effect on the speed, which is px_per_sec alone:
    // (3, -4) becomes (0.6, -0.8).
    credits_.scrollDirection = direction / direction.length();

    credits_.fontGeneral = font(getFirstChildChecked(credits, "font_general"));
    credits_.fontSection = font(getFirstChildChecked(credits, "font_section"));
    credits_.fontHeading = font(getFirstChildChecked(credits, "font_heading"));
}

void FsmConfig::readLocations(const TiXmlElement& locations)
{
    locations_.fadeInTime = milliseconds(locations, "fade_in_time");
    locations_.fadeOutTime = milliseconds(locations, "fade_out_time");
    locations_.crossfadeTime = milliseconds(locations, "crossfade_time");

    // Each part of the picked item has its own child element, and all of those read here are
    // required.
    const TiXmlElement& picked = getFirstChildChecked(locations, "picked_items");
    PickedItems& items = locations_.pickedItems;
    items.cursorOffset = vector2(getFirstChildChecked(picked, "cursor_offset"), "x", "y");
    items.particles = path(getFirstChildChecked(picked, "particles"), "src");
    items.scale = number(getFirstChildChecked(picked, "scale"), "value");
    items.mouseDisplacement = vector3(getFirstChildChecked(picked, "mouse_disp"), "x", "y");
    items.attach = spring(getFirstChildChecked(picked, "attach"));
    items.detach = spring(getFirstChildChecked(picked, "detach"));
    items.dragParticlesBoxHalfSize = number(getFirstChildChecked(picked, "drag"), "particles_box_halfsize");
    const TiXmlElement& combine = getFirstChildChecked(picked, "combine");
    items.combinePosition = vector3(combine, "pos_x", "pos_y");
    // The combining spring's attributes stand on the "combine" element itself, among its
    // positions, delays and particle paths.
    items.combine = spring(combine);
    items.combineParticleSet = path(combine, "particle_set");
    items.combineParticlesPosition = vector3(combine, "particles_x", "particles_y");
    items.combineParticlesDelay = number(combine, "particles_delay");
    items.combineResultDelay = number(combine, "result_delay");
    items.combinePreParticles = path(combine, "pre_particles");
    items.combinePostParticles = path(combine, "post_particles");
    items.combineWaitsForMessageBox = readAttrChecked<bool>(&combine, "wait_for_message_box");
    items.cutsceneFadeTime = number(getFirstChildChecked(picked, "cutscene_fade"), "time");

    locations_.objectGlintsPlayerIdleTime =
        number(getFirstChildChecked(getFirstChildChecked(locations, "explore"), "object_glints"), "player_idle_time");
    const TiXmlElement& applyTo = getFirstChildChecked(getFirstChildChecked(locations, "screen_effects"), "apply_to");
    locations_.screenEffectsOnMain = readAttrChecked<bool>(&applyTo, "main");
    locations_.screenEffectsOnInset = readAttrChecked<bool>(&applyTo, "inset");
    locations_.screenEffectsOnFullscreen = readAttrChecked<bool>(&applyTo, "fullscreen");
    const TiXmlElement& neighbours = getFirstChildChecked(locations, "neighbours_to_load");
    // The pairs are stored in the file's order, neither sorted nor checked for repeated memory
    // values. Having no policy at all isn't an error.
    for (const TiXmlElement* policy = neighbours.FirstChildElement("policy"); policy;
         policy = policy->NextSiblingElement("policy"))
        locations_.neighboursToLoad.push_back(
            {readAttrChecked<unsigned>(policy, "memory"), readAttrChecked<unsigned>(policy, "max_distance")});
}

void FsmConfig::readHud(const TiXmlElement& hud)
{
    const TiXmlElement& frame = getFirstChildChecked(hud, "frame");
    // One element serves three reads: the spring's attributes, hide_time, and the "y_values" child
    // for the two positions.
    hud_.frame = spring(frame);
    hud_.frameHideTime = number(frame, "hide_time");
    hud_.frameY = positions(frame);
    hud_.skipPuzzleFadeTime = number(getFirstChildChecked(hud, "skip_puzzle"), "fade_time");
    const TiXmlElement& scroll = getFirstChildChecked(hud, "inventory_scroll");
    hud_.inventoryCellSize = readAttrChecked<int>(&scroll, "cell_size");
    // The scroll position is divided into whole cells.
    if (hud_.inventoryCellSize <= 0)
    {
        ORB_LOG_ERROR("invalid inventory cell size %d (must be above 0)", hud_.inventoryCellSize);
        throw InvalidValue();
    }
    hud_.inventoryScroll = spring(scroll);
    const TiXmlElement& panel = getFirstChildChecked(hud, "inventory_panel");
    hud_.inventoryPanel = spring(panel);
    hud_.inventoryPanelHideTime = number(panel, "hide_time");
    hud_.inventoryPanelWakeFromAutohideTime = number(panel, "wake_from_autohide_time");
    hud_.inventoryPanelActiveRect = rect(getFirstChildChecked(panel, "active_rect"));
    hud_.inventoryPanelY = positions(panel);
    hud_.inventoryItemsReplaceFadeSpeed = number(getFirstChildChecked(hud, "inventory_items"), "replace_fade_speed");
    // A slot's fade of no speed never ends; a negative one runs away.
    if (!(hud_.inventoryItemsReplaceFadeSpeed > 0.0f))
    {
        ORB_LOG_ERROR("%s: invalid replace_fade_speed %g of \"inventory_items\" (must be above 0)", fileName,
                      hud_.inventoryItemsReplaceFadeSpeed);
        throw InvalidValue();
    }
    // This "hob" lies inside "hud" and holds the panel; the one directly under "config" holds the
    // penalty. The same goes for "hints" below, which here covers only label colour and flash.
    const TiXmlElement& hobPanel = getFirstChildChecked(getFirstChildChecked(hud, "hob"), "panel");
    hud_.hobPanel = spring(hobPanel);
    hud_.hobPanelHideTime = number(hobPanel, "hide_time");
    hud_.hobPanelY = positions(hobPanel);
    const TiXmlElement& hints = getFirstChildChecked(hud, "hints");
    hud_.hintsItemLabelColor = color(getFirstChildChecked(hints, "item_label"), "color");
    const TiXmlElement& flash = getFirstChildChecked(hints, "color_flash");
    hud_.hintsColorFlash = spring(flash);
    // Read apart from the spring because spring() takes only its own attributes and ignores others
    // on the element.
    hud_.hintsColorFlashRestoreDelay = number(flash, "restore_delay");
    hud_.fullscreenExitRect = rect(getFirstChildChecked(hud, "fullscreen_exit_rect"));
    hud_.forceHideDuringCutscene = readAttrChecked<bool>(&getFirstChildChecked(hud, "hide_during_cutscene"), "force");
}
