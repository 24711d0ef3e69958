#pragma once

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/particle/noise_function.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

class Material;
class MaterialInst;
class Mesh;
class MeshComponent;
class TextureInst;

// An electric bolt from a source to a target point: a textured triangle strip
// whose centre line is pushed sideways by midpoint subdivision along a noise
// curve, transparent at both ends. It is rebuilt at every refresh; the flicker
// draws a new texture offset, which also reshapes the bolt.
class Lightning : public SceneNode
{
public:
    // A bolt asking for more sections than this gets this many: a tiny
    // section length must not ask for millions of vertices.
    static constexpr std::uint32_t kMaxSections = 4096;
    static constexpr float kFlickerPeriod = 0.05f;

    static Lightning* create(Scene& scene, const NoiseFunction::Settings& noiseSettings, const CrcString& name);
    ~Lightning() override;

    SceneNode* cloneSelf(Scene& scene) const override;
    void refresh() override;
    void postUpdate(float dt) override;

    void setNoiseSettings(const NoiseFunction::Settings& settings);
    // Null removes the texture from the material instance.
    void setTexture(TextureInst* textureInst);
    TextureInst* getTexture() const { return textureInst_.get(); }
    void setMaterial(Material& material);
    MeshComponent* getMeshComponent() const { return meshComponent_; }
    Mesh* getMesh() const { return mesh_.get(); }

    const Vector2& getSource() const { return source_; }
    void setSource(const Vector2& source) { source_ = source; }
    const Vector2& getTarget() const { return target_; }
    void setTarget(const Vector2& target) { target_ = target; }
    float getWidth() const { return width_; }
    void setWidth(float width) { width_ = width; }
    float getSectionLength() const { return sectionLength_; }
    // Not a positive finite number: logged, and the bolt is not drawn while it stays so.
    void setSectionLength(float length);
    float getFlickerSpeed() const { return flickerSpeed_; }
    void setFlickerSpeed(float speed) { flickerSpeed_ = speed; }
    float getTextureOffset() const { return textureOffset_; }
    const NoiseFunction& getNoise() const { return noise_; }

    void updateMesh();

private:
    Lightning(Scene& scene, const NoiseFunction::Settings& noiseSettings, const CrcString& name);
    Lightning(const Lightning& source, Scene& scene);

    static float drawTextureOffset();
    void writeIndices(std::uint32_t count);
    // The vertex arrays of one rebuild.
    struct Strip
    {
        Vector3* positions;
        std::uint32_t* colours;
        float* texCoords;
        float repeatLength; // bolt length per texture repeat
    };
    void subdivide(Strip& strip, std::uint32_t lo, std::uint32_t hi, const Vector2& a, const Vector2& b,
                   std::int32_t seed) const;
    void fillSection(Strip& strip, std::uint32_t index, const Vector2& point, const Vector2& side, bool end) const;

    boost::intrusive_ptr<Mesh> mesh_;
    boost::intrusive_ptr<MaterialInst> materialInst_;
    boost::intrusive_ptr<TextureInst> textureInst_;
    MeshComponent* meshComponent_ = nullptr;
    Vector2 target_;
    Vector2 source_;
    float sectionLength_ = 10.0f;
    float width_ = 10.0f;
    float textureOffset_;
    float flickerTimer_ = 0.0f;
    float flickerSpeed_ = 1.0f;
    NoiseFunction noise_;
    // 0, 1, 2, ... as long as the longest strip so far.
    std::vector<std::uint32_t> indices_;
};
