#pragma once

#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <optional>
#include <string>
#include <vector>

namespace Gui
{
// 3D scenes inside a layout: copies of scene files under the widget's node,
// optionally animated, with particle effects on chosen nodes. Hit where a
// ray through the GUI scene's camera meets one of its meshes.
class Object3d : public Widget
{
public:
    // A particle effect for one named node, or (without a name) for every
    // node of the scene whose name begins with "_".
    struct ParticlesEntry
    {
        std::optional<CrcString> nodeName;
        std::string source;
        float presim = 0.0f;
    };

    Object3d(GuiManager& manager, const std::optional<CrcString>& id);
    ~Object3d() override;

    void load(const TiXmlElement& element, const std::string& layoutPath) override;
    bool isPointInside(int x, int y) const override;

    // Copies the scene (the scene manager's default one when it fails to
    // load) under the widget; its "loaded_anim" set is found under animName too.
    void attach3dScene(const std::string& scenePath, const CrcString& animName, bool playLooped, bool noHideMasks,
                       const std::vector<ParticlesEntry>& particles);

    bool getIgnoreTextures() const { return ignoreTextures_; }

protected:
    void updateImpl(float seconds, bool refresh) override;

private:
    void loadScene(const TiXmlElement& scene, const std::string& layoutPath);
    void attachParticles(SceneNode& root, const std::vector<ParticlesEntry>& particles);

    float alpha_ = 1.0f;
    bool ignoreTextures_ = false;
};
}
