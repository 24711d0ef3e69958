#pragma once

#include "fini/event.h"

#include <optional>

// Taken by the gray screen effect while it is the location's effect; nothing
// happens otherwise.
namespace ScreenEffectGrayEvents
{
// Plays that splash from its start.
struct Play : Fini::EventTyped<Play>
{
    static constexpr int defaultSplash = 4;

    explicit Play(std::optional<int> splash = std::nullopt) : splash(splash) {}
    // Empty for the default splash, not the one played last.
    std::optional<int> splash;
};

// Stops the splash: the picture shows grayed again.
struct Reset : Fini::EventTyped<Reset>
{
};
}
