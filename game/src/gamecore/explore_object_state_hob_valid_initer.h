#pragma once

#include "game/src/gamecore/explore_object_state_initer.h"

#include <memory>
#include <string>

class TiXmlElement;

namespace Gamecore::Sections
{
// The one 2D object of a hidden-object target: its picture with "_scene" or,
// found, "_fx" appended (unless no_suffix), centred on its pivot and scaled.
class ExploreObjectStateHobValidIniter : public ExploreObjectStateIniter
{
public:
    ExploreObjectStateHobValidIniter(const TiXmlElement& element, std::string sectionFile, float scale, bool found);
    ~ExploreObjectStateHobValidIniter() override;
    SceneNode* initState(Scene& scene) override;

private:
    std::unique_ptr<TiXmlElement> element_;
    std::string sectionFile_;
    float scale_;
    bool found_;
};
}
