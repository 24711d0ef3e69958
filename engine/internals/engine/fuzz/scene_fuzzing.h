#pragma once

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"

#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Input preparation and playing shared by the scene fuzzers.
namespace SceneFuzzing
{
// Breaks every occurrence of word (its first letter upper-cased), so that a
// reader meets an unknown element instead of one that needs a device.
inline std::string withWordBroken(std::string_view input, std::string_view word)
{
    std::string text(input);
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at))
        text[at] = char(std::toupper(static_cast<unsigned char>(text[at])));
    return text;
}

// Starts every animation set the scene's nodes hold and steps the scene.
inline void playAll(Scene& scene, std::initializer_list<float> steps = {0.0f, 0.25f, 1.5f})
{
    std::vector<SceneNode*> nodes;
    scene.getWorld().collectSubtree(nodes);
    for (SceneNode* node : nodes)
        for (auto& slot : node->getAnimationController().getSlots())
            if (slot)
                node->getAnimationController().playAnimationSet(&slot->instance->getSet(), true);
    for (float dt : steps)
        scene.update(dt);
}
} // namespace SceneFuzzing
