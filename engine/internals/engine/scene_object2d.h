#pragma once

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector4.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <optional>
#include <vector>

class MaterialInst;
class Mesh;
class MeshComponent;
class TextureInst;

// A textured, coloured, alpha-blended quad. Its size follows its texture
// unless set; the pivot is the point of the quad at the node's origin, y grows
// downward. Setters only flag the quad; its vertices are rebuilt at the next
// refresh or just before drawing.
class SceneObject2d : public SceneNode
{
public:
    SceneObject2d(Scene& scene, const CrcString& name);
    SceneObject2d(const SceneObject2d& source, Scene& scene);
    ~SceneObject2d() override;

    void updateBeforeRender() override;
    int getType() const override { return SNT_Object2d; }
    SceneNode* cloneSelf(Scene& scene) const override { return new SceneObject2d(*this, scene); }
    SceneObject2d* asObject2d() override { return this; }
    void refresh() override;

    void setTexture(TextureInst* textureInst);
    void removeTexture();
    TextureInst* getTexture() const;
    bool hasTexture() const { return textureInst_ != nullptr; }
    MaterialInst* getMaterialInst() const;

    float getAlphaBase() const;
    void setAlphaBase(float value);
    float getAlphaAddition() const;
    void setAlphaAddition(float value);
    uint32_t getColor() const { return color_; }
    void setColor(uint32_t argb);

    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    void setWidth(float width);
    void setHeight(float height);
    void setSize(float width, float height);
    const Vector2& getPivot() const { return pivot_; }
    void setPivot(const Vector2& pivot);
    void centerPivot(bool movesPosition);

    const Vector4& getTexCoords() const { return texCoords_.front(); }
    void setTexCoords(float left, float top, float right, float bottom);
    void setTexCoordsHorizontal(float left, float right);
    void setTexCoordsVertical(float top, float bottom);
    void setTexCoordLeft(float value);
    void setTexCoordTop(float value);
    void setTexCoordRight(float value);
    void setTexCoordBottom(float value);

    bool isVisible() const { return visible_; }
    // Also tells the visibility hook, which libraries above this one fill
    // (particles start and stop emitting in the subtree).
    void setVisible(bool visible);
    using VisibilityHook = void (*)(SceneNode& node, bool visible);
    static void setVisibilityHook(VisibilityHook hook) { visibilityHook_ = hook; }
    static VisibilityHook getVisibilityHook() { return visibilityHook_; }
    // Shows or hides the node's renderables, enables or disables its
    // children and tells the hook; other 2D nodes (patches) share it.
    static void applyVisibility(SceneNode& node, bool visible);
    void setPickableOverride(std::optional<bool> pickable) { pickable_ = pickable; }
    bool isPickable() const { return pickable_.value_or(visible_); }
    // Whether the scene point hits an opaque texel of the picture.
    bool hitTest(float x, float y) const;

    // Whether the vertices wait for a rebuild.
    bool isMeshDirty() const { return meshDirty_; }
    Mesh* getMesh() const { return mesh_.get(); }

protected:
    void initMesh();
    void updateMeshVertices();
    void refreshSize();

private:
    static inline VisibilityHook visibilityHook_ = nullptr;

    float finalOpacity() const;
    void flagIfOpacityChanged();
    void flagIfSizeChanged();
    Vector4& texCoordsEntry();
    void setTexCoordsEntry(const Vector4& coords);

    bool widthFromTexture_ = true;
    bool heightFromTexture_ = true;
    bool centerPivotPending_ = false;
    bool centerPivotMovesPosition_ = false;
    float width_ = 0.0f;
    float height_ = 0.0f;
    float meshWidth_ = 0.0f;
    float meshHeight_ = 0.0f;
    boost::intrusive_ptr<Mesh> mesh_;
    boost::intrusive_ptr<MaterialInst> materialInst_;
    boost::intrusive_ptr<TextureInst> textureInst_;
    MeshComponent* meshComponent_ = nullptr;
    float meshAlpha_ = 1.0f;
    uint32_t color_ = 0xFFFFFFFFu;
    bool visible_ = true;
    std::optional<bool> pickable_;
    bool meshDirty_ = true;
    Vector2 pivot_;
    std::vector<Vector4> texCoords_;
};
