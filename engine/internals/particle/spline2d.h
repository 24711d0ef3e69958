/*
 * Shows a curve as a ribbon-shaped scene node whose strip is rebuilt lazily. The point, width and
 * colour setters go through store(), which raises changed_; refresh(), or a direct call of
 * updateMesh(), lowers it again. Objects come from create() or cloneSelf(), as the constructors
 * are private.
 */
#pragma once

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/math/vector3.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

class MaterialInst;
class Mesh;
class MeshComponent;
class TextureInst;

// A textured ribbon of constant width along one cubic Hermite curve between
// two control points, in the node's local space. The strip is rebuilt at the
// refresh after something changed.
class Spline2d : public SceneNode
{
public:
    struct ControlPoint
    {
        Vector3 position;
        Vector3 tangent;
        // The curve uses tangent * tangentScale, so the tangent's own length counts as well.
        float tangentScale = 1.0f;

        bool operator==(const ControlPoint&) const = default;
    };

    static constexpr std::uint32_t kSegments = 20;

    static Spline2d* create(Scene& scene, const CrcString& name);
    // Defined in the source file, where the types only declared above are complete for the
    // intrusive pointers.
    ~Spline2d() override;

    SceneNode* cloneSelf(Scene& scene) const override;
    void refresh() override;

    const ControlPoint& getStartPoint() const { return start_; }
    void setStartPoint(const ControlPoint& point);
    const ControlPoint& getEndPoint() const { return end_; }
    void setEndPoint(const ControlPoint& point);
    float getHalfWidth() const { return halfWidth_; }
    void setHalfWidth(float halfWidth);
    std::uint32_t getColour() const { return colour_; }
    void setColour(std::uint32_t argb);
    TextureInst* getTexture() const { return textureInst_.get(); }
    void setTexture(TextureInst* textureInst);
    std::uint32_t getSegments() const { return segments_; }
    MaterialInst* getMaterialInst() const { return materialInst_.get(); }
    Mesh* getMesh() const { return mesh_.get(); }
    bool isChanged() const { return changed_; }

    void updateMesh();

private:
    Spline2d(Scene& scene, const CrcString& name);
    Spline2d(const Spline2d& source, Scene& scene);

    // Compares exactly, without a tolerance. A NaN never equals itself, so storing one raises the
    // flag each time.
    template <class T>
    void store(T& field, const T& value)
    {
        if (!(field == value))
        {
            field = value;
            changed_ = true;
        }
    }

    boost::intrusive_ptr<Mesh> mesh_;
    boost::intrusive_ptr<MaterialInst> materialInst_;
    boost::intrusive_ptr<TextureInst> textureInst_;
    std::uint32_t colour_ = 0xFFFFFFFFu;
    // Measured from the curve to each edge, so 5 makes a ribbon 10 wide.
    float halfWidth_ = 5.0f;
    std::uint32_t segments_ = kSegments;
    ControlPoint start_;
    ControlPoint end_;
    MeshComponent* meshComponent_ = nullptr;
    bool changed_ = true;
};
