#pragma once

#include "game/src/gamecore/transfer.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
// A scene of its own attached beside the from view, its "anim" set and the
// listed ones played, finished once they stopped and its particles died.
class AnimatedScene : public Transfer
{
public:
    // gotoElement is the goto element, whose scene children are attached.
    AnimatedScene(const TiXmlElement& gotoElement, std::string sectionFile, std::vector<std::string> animations);
    ~AnimatedScene() override;
    void initView(SceneNode& parent) override;
    void deinitView() override;
    void doStart(ExploreObject& object, const std::string& from, const std::string& to) override;
    void doInterrupt() override;

protected:
    void doUpdate(float dt) override;

private:
    void buildRoot();
    void playFromStart(const CrcString& name);
    bool isAnyAnimationPlaying() const;

    std::unique_ptr<TiXmlElement> element_;
    std::string sectionFile_;
    std::vector<CrcString> animations_;
    bool animationsDone_ = false;
    SceneNode* root_ = nullptr;
    // The object's view parent, kept to rebuild root_ after an interrupt.
    SceneNode* viewParent_ = nullptr;
};
}
