#pragma once

#include "fsm/fsm_config.h"
#include "math/vector2.h"

#include <cstdint>
#include <string>

// The product's own settings, read from the "config.xml" the shell reads.
struct SpecFsmConfigValues
{
    // How the location's reactive texts look and how long they show.
    struct MouseReactives
    {
        std::string font = "/engine/fonts/system";
        bool border = true;
        std::uint32_t color = 0xFFFFFFFF;
        std::uint32_t borderColor = 0xFF000000;
        float showTime = 3.0f; // seconds
        // From the cursor to a text shown at the mouse.
        Vector2 mouseDisplace{30.0f, -30.0f};
    };

    MouseReactives mouseReactives_;
};

// The product's configuration: the shell's, and "mouse_reactives" with
// elements "font" (attributes "src", relative to the file's folder,
// "border", "color" and "border_color" in hexadecimal ARGB), "show_time"
// ("sec") and "mouse_displace" ("x", "y"). Each element and attribute may be
// left out for its default; a value that does not convert is logged and
// keeps it.
class SpecFsmConfig : public FsmConfig, public SpecFsmConfigValues
{
protected:
    void onInitialized() override {}
    void setGameSpecificDefaults() override;
    bool loadGameSpecific(const TiXmlElement& config) override;
};
