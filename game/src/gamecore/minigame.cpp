/*
 * Ties a mini-game's model to a location section: the constructor resolves the optional
 * configuration path and has desc_ create the model, which serialize and initScene then use
 * without a null check.
 */
#include "game/src/gamecore/minigame.h"

#include "game/src/gamecore/puzzle_config.h"
#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/puzzle_model.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace Gamecore::Sections
{
Minigame::Minigame(const TiXmlElement& element, LocationBase& location, std::string name, const std::string& file,
                   const PuzzleDescBase& desc, Model& owner)
    : Section(element, location, true, std::move(name), file), desc_(desc), owner_(owner)
{
    std::optional<std::string> configPath;
    if (const TiXmlElement* config = element.FirstChildElement("config"))
        configPath = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(config, "src"), file);
    model_ = desc_.createModel(owner_, configPath);
}

Minigame::~Minigame() = default;

void Minigame::serialize(SerializeArchive& arc)
{
    Section::serialize(arc);
    std::string name = desc_.getName();
    arc % name;
    // When saving, name has just been written and the model follows. When loading, name now holds
    // the saved one, and a mismatch skips the record instead of reading it into a different kind
    // of model.
    if (arc.isSaving() || name == desc_.getName())
        arc % *model_;
    else
        arc.skip();
}

void Minigame::initScene(SceneNode& /*root*/)
{
    model_->getConfig().loadResources();
}
}
