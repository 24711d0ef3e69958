#pragma once

#include "game/src/gamecore/explore_object_state_initer.h"

#include <memory>
#include <string>

class TiXmlElement;

namespace Gamecore::Sections
{
// The view described by a state element of the section file: its scenes,
// the implicit 2D object of the element itself, its object2d and lightning
// children; the mask from its "mask" child the same way.
class ExploreObjectStateXmlIniter : public ExploreObjectStateIniter
{
public:
    ExploreObjectStateXmlIniter(const TiXmlElement& element, std::string sectionFile);
    ~ExploreObjectStateXmlIniter() override;
    SceneNode* initState(Scene& scene) override;
    SceneNode* initMask(Scene& scene) override;

private:
    std::unique_ptr<TiXmlElement> element_;
    std::string sectionFile_;
};
}
