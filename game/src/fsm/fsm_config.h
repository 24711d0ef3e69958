#pragma once

#include "game/src/helpers/edition.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "engine/externals/rs/resource_update_callback.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TiXmlElement;

// The values of "config.xml", each at its default until a load succeeds.
struct FsmConfigValues
{
    // Motion of a damped spring.
    struct Spring
    {
        float stiffness = 1.0f;
        float damping = 1.0f;
        float mass = 1.0f;
        float eps = 0.001f;
        float timeMul = 1.0f;
    };

    struct ResourceDir
    {
        std::string path;
        bool recursive = false;
    };

    // How much of the neighbourhood of a location to keep loaded.
    struct NeighbourPolicy
    {
        unsigned memory = 0;      // megabytes
        unsigned maxDistance = 0; // location steps
    };

    struct Rect
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    struct PanelPositions
    {
        float visible = 0.0f;
        float hidden = 100.0f;
    };

    struct Font
    {
        std::string font = "engine/fonts/system";
        std::uint32_t color = 0xFFFFFFFF;
        std::optional<std::uint32_t> borderColor;
    };

    struct Credits
    {
        float fadeSpeed = 1.0f;
        std::string faderTexture = "common/black";
        std::vector<std::string> animsets;
        float textStartX = 0.0f;
        float textWidth = 1024.0f;
        float textYStartTop = 768.0f;
        float textRotation = 0.0f; // radians
        float clipYMin = 0.0f;
        float clipYMax = 768.0f;
        std::string clipperTexture;
        Vector2 clipperPosition;
        float scrollPxPerSec = 100.0f;
        Vector2 scrollDirection{0.0f, -1.0f}; // normalised
        Font fontGeneral;
        Font fontSection;
        Font fontHeading;
    };

    struct PickedItems
    {
        Vector2 cursorOffset;
        std::string particles = "particles/tracer/item_found.psysl";
        float scale = 0.0f;
        Vector3 mouseDisplacement;
        Spring attach;
        Spring detach;
        float dragParticlesBoxHalfSize = 0.0f;
        Vector3 combinePosition;
        Spring combine;
        std::string combineParticleSet;
        Vector3 combineParticlesPosition;
        float combineParticlesDelay = 0.0f;
        float combineResultDelay = 0.0f;
        std::string combinePreParticles;
        std::string combinePostParticles;
        bool combineWaitsForMessageBox = false;
        float cutsceneFadeTime = 1.0f;
    };

    struct Locations
    {
        float fadeInTime = 0.1f;
        float fadeOutTime = 0.1f;
        float crossfadeTime = 0.1f;
        PickedItems pickedItems;
        float objectGlintsPlayerIdleTime = 1000.0f;
        bool screenEffectsOnMain = false;
        bool screenEffectsOnInset = false;
        bool screenEffectsOnFullscreen = false;
        std::vector<NeighbourPolicy> neighboursToLoad;
    };

    struct Hud
    {
        Spring frame;
        float frameHideTime = 4.0f;
        PanelPositions frameY;
        float skipPuzzleFadeTime = 0.001f;
        int inventoryCellSize = 67;
        Spring inventoryScroll;
        Spring inventoryPanel;
        float inventoryPanelHideTime = 4.0f;
        float inventoryPanelWakeFromAutohideTime = 3.0f;
        Rect inventoryPanelActiveRect{0, 750, 1024, 768};
        PanelPositions inventoryPanelY;
        float inventoryItemsReplaceFadeSpeed = 1.0f;
        Spring hobPanel;
        float hobPanelHideTime = 4.0f;
        PanelPositions hobPanelY;
        std::uint32_t hintsItemLabelColor = 0xFF000000;
        Spring hintsColorFlash;
        float hintsColorFlashRestoreDelay = 0.0f;
        Rect fullscreenExitRect{0, 700, 1024, 768};
        bool forceHideDuringCutscene = true;
    };

    Edition edition_ = Edition::Original;
    std::string mainMenuGameRootPath_ = "game_mainmenu";
    std::string gameRootPath_ = "scenes";
    bool autoPauseEnabled_ = true;
    std::vector<ResourceDir> splashResources_;
    std::vector<ResourceDir> commonResources_;
    unsigned maxProfiles_ = 2;
    unsigned autoBackupsQuantity_ = 0;
    float sfxDefaultVolume_ = 0.0f;
    float environmentDefaultVolume_ = 0.0f;
    float musicDefaultVolume_ = 0.0f;
    float musicFadeOutTime_ = 0.0f;
    float musicCrossFadeTime_ = 0.0f;
    float dragDefaultDelay_ = 0.3f;
    float dragNoMoveDelay_ = 0.3f;
    float dragMoveThresholdSquared_ = 1.0f;
    float loadingScreenFadeTime_ = 0.1f;
    float loadingScreenMinShowTimeBeforeMenu_ = 0.0f;
    std::string menuMusicPlaylist_;
    Credits credits_;
    Locations locations_;
    float cutsceneCursorHideTime_ = 1.0f;
    float cutsceneMouseMoveThresholdSquared_ = 1.0f;
    Hud hud_;
    float hintsRefillRate_ = 1.0f;
    float hintsForceRefillRate_ = 1.0f;
    std::string hintsParticleSet_;
    float hobPenaltyTime_ = 1.0f;
    unsigned hobPenaltyClicks_ = 2;
    float hobPenaltyClicksTime_ = 10.0f;
    std::vector<std::string> keyboardLayouts_{"00000409"};
    bool alphabetUsesDefault_ = true;
    std::wstring alphabetExtraCharacters_;
};

// The game's tunable settings, read from "config.xml" at the root of the
// virtual file system. Any failure leaves every value at its default; the
// product derives it to add its own file.
class FsmConfig : public ResourceUpdateCallback, public FsmConfigValues
{
public:
    static constexpr const char* fileName = "config.xml";

    ~FsmConfig() override = default;

    // Loads once and runs the first-load hook; returns the load's result.
    bool initialize();
    // Resets, reads "config.xml" and then the product's own file.
    bool load();
    // As load, from the text of a configuration file.
    bool loadFromText(std::string_view text);
    void setDefaults();

    void resourceChanged(const std::string& path) override;

protected:
    virtual void onInitialized() = 0;
    virtual void setGameSpecificDefaults() = 0;
    // The product's part of the file; false refuses the whole load. May
    // throw the checked reader's exceptions.
    virtual bool loadGameSpecific(const TiXmlElement& config) = 0;

    // The name the messages carry: the most derived class's.
    std::string className() const;

private:
    void read(const TiXmlElement& config);
    void readCredits(const TiXmlElement& credits);
    void readLocations(const TiXmlElement& locations);
    void readHud(const TiXmlElement& hud);
};
