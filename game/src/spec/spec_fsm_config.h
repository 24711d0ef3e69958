#pragma once

#include "game/src/fsm/fsm_config.h"
#include "game/src/spec/spec_config_records.h"

#include <optional>
#include <string_view>

// The product's configuration: the shell's "config.xml" and the product's own
// "config_velto.xml" with the timings, fonts and effects of its screens. Any
// failure in either file sets every value, the shell's and the product's, back
// to its default. Consumers keep pointers to the records; a reload changes
// them in place.
class SpecFsmConfig : public FsmConfig
{
public:
    static constexpr const char* productFileName = "config_velto.xml";

    // As loadFromText, with the product file's text handed in rather than read.
    bool loadFromTexts(std::string_view config, std::string_view product);

    float menuButtonsStartFadeDelay_ = 0.0f;
    float menuButtonsFadeSpeed_ = 1.0f;
    JournalConfig journal_;
    float skipPuzzleFadeTime_ = 1.0f;
    HintsLampConfig hintsLamp_;
    float newGoalVfxPlayTime_ = 0.0f;
    InventoryTooltipConfig inventoryTooltip_;
    InventoryTooltipConfig inventoryTooltipClue_;
    CursorTooltipConfig cursorTooltip_;
    CursorTooltipConfig reactiveTooltip_;
    FlyVfxConfig hintsVfx_;
    FlyVfxConfig journalUpdateVfx_;
    TransitHintsVfxConfig transitHintsVfx_;
    ReactiveTextsConfig commonReactives_;
    MouseReactivesConfig mouseReactives_;
    NewGoalNotificationConfig newGoalNotifications_;
    HintBottleTextConfig hintBottleNotChargedText_;

protected:
    // The product file is read on every load; nothing watches it.
    void onInitialized() override {}
    void setGameSpecificDefaults() override;
    // Reads "config_velto.xml" (the shell's element is not used).
    bool loadGameSpecific(const TiXmlElement& config) override;

private:
    bool readProductText(std::string_view text);
    void read(const TiXmlElement& velto);

    void loadSubConfig(const TiXmlElement& element, JournalConfig& record);
    void loadSubConfig(const TiXmlElement& element, InventoryTooltipConfig& record);
    void loadSubConfig(const TiXmlElement& element, CursorTooltipConfig& record);
    void loadSubConfig(const TiXmlElement& element, FlyVfxConfig& record);
    void loadSubConfig(const TiXmlElement& element, TransitHintsVfxConfig& record);
    void loadSubConfig(const TiXmlElement& element, ReactiveTextsConfig& record);
    void loadSubConfig(const TiXmlElement& element, MouseReactivesConfig& record);
    void loadSubConfig(const TiXmlElement& element, NewGoalNotificationConfig& record);
    void loadSubConfig(const TiXmlElement& element, NotificationTextConfig& record);
    void loadSubConfig(const TiXmlElement& element, HintBottleTextConfig& record);

    // The product file's text for one load from texts.
    std::optional<std::string_view> productText_;
};
