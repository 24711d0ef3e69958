#pragma once

#include "engine/internals/engine/font.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/text_layout.h"
#include "engine/internals/math/aabb.h"
#include "engine/internals/math/vector2.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>

class Material;
class MaterialInst;
class Mesh;
class MeshComponent;
class MeshVertexData;

// A node showing text in one font: the characters, and optionally their
// outlines drawn behind them. Setters only flag the node; its two meshes are
// rebuilt at the next refresh or before drawing, and only while the render
// system can take resources.
class SceneText : public SceneNode
{
public:
    SceneText(Scene& scene, const CrcString& name, Material& material);
    // Copies the settings, not the font and text; the copy has material
    // instances of its own.
    SceneText(const SceneText& source, Scene& scene);
    ~SceneText() override;

    void updateBeforeRender() override;
    SceneNode* cloneSelf(Scene& scene) const override { return new SceneText(*this, scene); }
    void refresh() override;
    // Called after each fill with the mesh's vertices; extended text applies
    // its per-character alpha and offset here.
    virtual void updateMeshEx(MeshVertexData& vertices, bool borders) {}

    void setFont(const FontPtr& font);
    Font* getFont() const;
    void setMaterial(Material& material);

    // Each measures again when the node became dirty.
    void setWideText(const std::wstring& text, std::uint32_t colour, float interval);
    void setText(const std::string& utf8Text);
    void setTextAndColor(const std::string& utf8Text, std::uint32_t colour);
    void setColor(std::uint32_t colour);
    void setInterval(float interval);

    void setWidth(float width);
    void setHeight(float height);
    void setAutoWidth(bool autoWidth);
    void setAutoHeight(bool autoHeight);
    void setPivot(const Vector2& pivot);
    void setAlignment(TextAlignHor horAlign, TextAlignVert vertAlign);
    void setDrawBorders(bool drawBorders);
    void setBorderColor(std::uint32_t colour);
    void setAlpha(float alpha);
    float getAlpha() const;
    void setVisible(bool visible);
    bool isVisible() const;

    // The box the text's glyphs, and their borders when drawn, cover around the node's position.
    Aabb getDrawnBounds() const;

    const std::wstring& getText() const { return text_; }
    std::uint32_t getColor() const { return colour_; }
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    bool getAutoWidth() const { return autoWidth_; }
    float getInterval() const { return interval_; }
    const Vector2& getPivot() const { return pivot_; }
    TextAlignHor getHorAlignment() const { return horAlign_; }
    TextAlignVert getVertAlignment() const { return vertAlign_; }
    bool getDrawBorders() const { return drawBorders_; }
    std::uint32_t getBorderColor() const { return borderColour_; }

    // Whether the meshes wait for a rebuild.
    bool isTextDirty() const { return textDirty_; }
    Mesh* getCharsMesh() const { return charsMesh_.get(); }
    Mesh* getBordersMesh() const { return bordersMesh_.get(); }
    MaterialInst* getCharsMaterialInst() const { return charsMaterialInst_.get(); }
    MaterialInst* getBordersMaterialInst() const { return bordersMaterialInst_.get(); }

protected:
    void setTextDirty() { textDirty_ = true; }
    void updateSize();
    void updateMesh();

private:
    void createMeshes();
    void bindFontTextures();
    float finalOpacity() const;
    float fontLineHeight() const;
    // The text laid out with the node's font, alignment, box and pivot; into mesh when one is given.
    Aabb layOut(Mesh* mesh, std::uint32_t colour, bool borders) const;
    void flagIfOpacityChanged();

    FontPtr font_;
    boost::intrusive_ptr<MaterialInst> charsMaterialInst_;
    boost::intrusive_ptr<MaterialInst> bordersMaterialInst_;
    boost::intrusive_ptr<Mesh> charsMesh_;
    boost::intrusive_ptr<Mesh> bordersMesh_;
    MeshComponent* charsComponent_ = nullptr;
    MeshComponent* bordersComponent_ = nullptr;
    std::wstring text_;
    std::uint32_t colour_ = 0xFFFF0000u;
    float meshAlpha_ = 1.0f;
    float width_ = 0.0f;
    float height_ = 0.0f;
    bool autoWidth_ = true;
    bool autoHeight_ = true;
    float interval_ = 1.0f;
    Vector2 pivot_;
    bool drawBorders_ = false;
    std::uint32_t borderColour_ = 0;
    bool textDirty_ = true;
    TextAlignHor horAlign_ = TAH_Left;
    TextAlignVert vertAlign_ = TAV_Top;
};
