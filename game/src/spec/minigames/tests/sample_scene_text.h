#pragma once

#include <string>

namespace MinigameSample
{
// A scene's text without its 2D object of that name, for a fixture that
// lacks one of the sample scene's objects.
inline std::string withoutObject2d(std::string scene, const std::string& name)
{
    const std::size_t at = scene.find("<object2d name=\"" + name + "\"");
    if (at == std::string::npos)
        return scene;
    const std::string end = "</object2d>";
    scene.erase(at, scene.find(end, at) + end.size() - at);
    return scene;
}
}
