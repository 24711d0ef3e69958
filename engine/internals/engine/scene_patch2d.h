#pragma once

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector4.h"

#include <boost/intrusive_ptr.hpp>
#include <vector>

class MaterialInst;
class Mesh;
class MeshComponent;
class TextureInst;

// A textured rectangle cut into a grid of cells, drawn as one mesh; every
// grid vertex carries an alpha of its own, so the picture can fade across
// itself. The size follows the texture unless set. Setters only flag the
// geometry; it is rebuilt at the next refresh or just before drawing.
class ScenePatch2d : public SceneNode
{
public:
    // Grids far beyond any picture's need: the mesh grows with the cells.
    static constexpr unsigned MaxCellsPerSide = 512;
    static constexpr unsigned MaxCells = 65536;
    // At least one cell a side, within the bounds above.
    static bool isGridAllowed(unsigned cellsX, unsigned cellsY);

    // A grid that is not allowed fails a check and becomes one cell.
    ScenePatch2d(Scene& scene, const CrcString& name, unsigned cellsX, unsigned cellsY, float defaultVertexAlpha);
    ScenePatch2d(const ScenePatch2d& source, Scene& scene);
    ~ScenePatch2d() override;

    int getType() const override { return SNT_Patch2d; }
    SceneNode* cloneSelf(Scene& scene) const override { return new ScenePatch2d(*this, scene); }
    void refresh() override;
    void updateBeforeRender() override;

    void setTexture(TextureInst* textureInst);
    TextureInst* getTexture() const { return textureInst_.get(); }
    MaterialInst* getMaterialInst() const { return materialInst_.get(); }
    Mesh* getMesh() const { return mesh_.get(); }
    MeshComponent* getMeshComponent() const { return meshComponent_; }

    float getPatchAlpha() const { return patchAlpha_; }
    // Clamped to 0..1; also the mesh component's own opacity, whose factor
    // (a fade) multiplies into the vertex colours on top of it.
    void setPatchAlpha(float alpha);
    void setAlphaFactor(float factor);
    float getVertexAlpha(unsigned column, unsigned row) const;
    void setVertexAlpha(unsigned column, unsigned row, float alpha);

    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    void setWidth(float width);
    void setHeight(float height);
    const Vector2& getPivot() const { return pivot_; }
    void setPivot(const Vector2& pivot);
    float getSizeScale() const { return sizeScale_; }
    void setSizeScale(float scale);
    void setTexRect(float left, float top, float right, float bottom);

    bool isVisible() const { return visible_; }
    // Shows or hides the drawing and the subtree, and starts or stops the
    // particle effects beneath, as 2D objects do.
    void setVisible(bool visible);

    unsigned getDiscretizationX() const { return discretizationX_; }
    unsigned getDiscretizationY() const { return discretizationY_; }

private:
    void initDynamicArrays();
    void initMesh();
    void updateMeshVertices();
    void refreshSize();
    void followComponentOpacity();
    float finalOpacity() const;
    template <class T>
    void storeGeometry(T& field, const T& value)
    {
        if (!(field == value))
            geometryDirty_ = true;
        field = value;
    }

    bool widthFromTexture_ = true;
    bool heightFromTexture_ = true;
    float width_ = 0.0f;
    float height_ = 0.0f;
    float sizeScale_ = 1.0f;
    float sizeScaleAddition_ = 1.0f;
    boost::intrusive_ptr<Mesh> mesh_;
    boost::intrusive_ptr<MaterialInst> materialInst_;
    boost::intrusive_ptr<TextureInst> textureInst_;
    MeshComponent* meshComponent_ = nullptr;
    float patchAlpha_ = 1.0f;
    // The final opacity the vertex colours were built with.
    float builtOpacity_ = 1.0f;
    float alphaFactor_ = 1.0f;
    bool visible_ = true;
    bool geometryDirty_ = true;
    Vector2 pivot_;
    Vector4 texRect_;
    unsigned discretizationX_;
    unsigned discretizationY_;
    bool indicesDirty_ = true;
    float defaultVertexAlpha_;
    // (discretizationX_ + 1) columns of (discretizationY_ + 1) rows.
    std::vector<float> vertexAlpha_;
    bool useTexelOffset_ = true;
};
