/*
 * Reads the stencil's start, target and snap distance from the config's XML, with a cleared set of
 * values to fall back on.
 */
#include "game/src/spec/minigames/12_crypto_book/gamecore/gamecore_pz12_config.h"

#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

namespace Gamecore::Puzzles::CryptoBook
{
namespace
{
Vector2 readPoint(const TiXmlElement& stencil, const char* x, const char* y)
{
    // Two statements fix the order, x before y. As constructor arguments they could be read either
    // way round, and the first bad attribute is the one reported.
    const float readX = TiXmlExt::readFloatChecked(stencil, x);
    const float readY = TiXmlExt::readFloatChecked(stencil, y);
    return Vector2(readX, readY);
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/)
{
    const TiXmlElement& stencil = TiXmlExt::getFirstChildChecked(root, "stencil");
    start_ = readPoint(stencil, "x_start", "y_start");
    target_ = readPoint(stencil, "x_end", "y_end");
    snapDistance_ = TiXmlExt::readFloatChecked(stencil, "snap_distance");
}

void Config::clearImpl()
{
    // These also stand after a failed load, even one that had already read some of its values.
    start_ = Vector2(0.0f, 0.0f);
    target_ = Vector2(300.0f, 300.0f);
    snapDistance_ = 10.0f;
}
}
