#pragma once

#include "game/src/gamecore/section.h"

#include <memory>
#include <string>

namespace Gamecore
{
class Model;
class PuzzleDescBase;
class PuzzleModel;
}

namespace Gamecore::Sections
{
// A location section that hosts one mini-game: it creates the mini-game's
// model from the registration, preloads what its configuration names while
// the section's view is built, and saves the model under the mini-game's
// registry name.
class Minigame : public Section
{
public:
    // A child "config" names the configuration file, relative to the
    // section's file; without one the mini-game reads its default file. A
    // missing "src" there throws TiXmlExt::AttributeException.
    Minigame(const TiXmlElement& element, LocationBase& location, std::string name, const std::string& file,
             const PuzzleDescBase& desc, Model& owner);
    ~Minigame() override;

    // The section's flag, the registry name and the model. A saved model of
    // another mini-game is passed over: the model keeps its start state.
    void serialize(SerializeArchive& arc) override;

    Minigame* getMinigame() override { return this; }

    PuzzleModel& getModel() const { return *model_; }
    const PuzzleDescBase& getDesc() const { return desc_; }

protected:
    // On the loader thread, while the view is built.
    void initScene(SceneNode& root) override;

private:
    const PuzzleDescBase& desc_;
    Model& owner_;
    std::unique_ptr<PuzzleModel> model_;
};
}
