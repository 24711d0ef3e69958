/*
 * Lays a string out as quads in two dynamic meshes, one for the characters and one for their
 * outlines, each drawn by its own mesh component with its own material instance. Layout setters
 * store the new value and raise a shared dirty flag instead of rebuilding. The work waits for
 * refresh() or updateBeforeRender(), which compare the current opacity with the one baked into the
 * vertex colours and then call updateMesh(). That call measures automatic sizes, lets the font
 * fill the meshes and passes the vertices to updateMeshEx(), the hook where SceneTextEx adjusts
 * single characters.
 */
#include "engine/internals/engine/scene_text.h"

#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

namespace
{
constexpr std::uint32_t kReservePercent = 20;

// Falls back to a mesh built with a null first argument when there is no render system or it
// returns null, so a text can be constructed before rendering is set up.
boost::intrusive_ptr<Mesh> createTextMesh()
{
    DynamicMesh* mesh = nullptr;
    if (RenderSystem* renderSystem = RenderSystem::existingInstance())
        mesh = renderSystem->createDynamicMesh(PT_TriangleList);
    if (!mesh)
        mesh = new DynamicMesh(nullptr, PT_TriangleList);
    // Text changes length often: device buffers grow with a margin.
    mesh->vertexReservePercent_ = kReservePercent;
    mesh->indexReservePercent_ = kReservePercent;
    return mesh;
}

// Gate for measuring and mesh building. When it is false the callers return early and leave
// textDirty_ as it is, so the work is tried again on a later call.
bool canTakeResources()
{
    const RenderSystem* renderSystem = RenderSystem::existingInstance();
    return renderSystem && renderSystem->canResourcesBeUploaded();
}

// A null texture removes the diffuse entry, so the instance does not keep a texture from the
// previous font.
void setDiffuse(MaterialInst& inst, Texture* texture)
{
    MaterialParams& params = inst.getParams();
    if (texture)
    {
        params.setTexture(MaterialParams::TextureDiffuse, texture->createInst().get());
        return;
    }
    const auto entry = params.findEntry(MaterialParams::TextureDiffuse);
    if (entry != params.endEntry())
        params.eraseEntry(entry);
}
} // namespace

SceneText::SceneText(Scene& scene, const CrcString& name, Material& material)
    : SceneNode(scene, name), pivot_(0.0f, 0.0f)
{
    // Two instances of one material, because characters and outlines take different diffuse
    // textures from the font.
    charsMaterialInst_ = material.createInst();
    bordersMaterialInst_ = material.createInst();
    createMeshes();
    bordersComponent_ = new MeshComponent(bordersMesh_->createInst(bordersMaterialInst_.get()).get());
    charsComponent_ = new MeshComponent(charsMesh_->createInst(charsMaterialInst_.get()).get());
    // Outlines first, so the characters are drawn over them.
    attachComponent(bordersComponent_);
    // The copy constructor relies on this order too: it takes the first mesh component for the
    // outlines and the second for the characters.
    attachComponent(charsComponent_);
}

SceneText::SceneText(const SceneText& source, Scene& scene)
    : SceneNode(source, scene), colour_(source.colour_), meshAlpha_(source.meshAlpha_), width_(source.width_),
      height_(source.height_), autoWidth_(source.autoWidth_), autoHeight_(source.autoHeight_),
      interval_(source.interval_), pivot_(source.pivot_), drawBorders_(source.drawBorders_),
      borderColour_(source.borderColour_), textDirty_(true), horAlign_(source.horAlign_), vertAlign_(source.vertAlign_)
{
    // The copied components still draw the source's meshes: they get new
    // meshes and material instances of their own, so a font set on the copy
    // never reaches the source's text.
    createMeshes();
    // The source's component pointers belong to the source node, so the copy finds its own
    // components by type and position instead of copying the pointers.
    std::vector<MeshComponent*> components;
    for (SceneNodeComponent* component : getComponents())
        if (MeshComponent* mesh = component->asMeshComponent())
            components.push_back(mesh);
    ORB_CHECK(components.size() >= 2);
    if (components.size() < 2)
        return;
    bordersComponent_ = components[0];
    charsComponent_ = components[1];
    if (source.charsMaterialInst_)
        charsMaterialInst_ = source.charsMaterialInst_->clone();
    if (source.bordersMaterialInst_)
        bordersMaterialInst_ = source.bordersMaterialInst_->clone();
    charsComponent_->setMeshInst(charsMesh_->createInst(charsMaterialInst_.get()).get());
    bordersComponent_->setMeshInst(bordersMesh_->createInst(bordersMaterialInst_.get()).get());
}

SceneText::~SceneText() = default;

void SceneText::createMeshes()
{
    charsMesh_ = createTextMesh();
    bordersMesh_ = createTextMesh();
}

// Needed after a new font and after a new material, as either leaves the instances without the
// right textures. Without a font it does nothing, and setFont() binds the textures later.
void SceneText::bindFontTextures()
{
    if (!font_)
        return;
    if (charsMaterialInst_)
        setDiffuse(*charsMaterialInst_, font_->getCharsTexture());
    if (bordersMaterialInst_)
        setDiffuse(*bordersMaterialInst_, font_->supportsBorders() ? font_->getBordersTexture() : nullptr);
}

// Null and the current font are ignored, so this call can replace a font but not remove it. The
// quads and their sizes come from the font, hence the dirty flag.
void SceneText::setFont(const FontPtr& font)
{
    ORB_CHECK(font);
    if (!font || font == font_)
        return;
    font_ = font;
    ORB_CHECK(charsMaterialInst_);
    ORB_CHECK(bordersMaterialInst_);
    bindFontTextures();
    textDirty_ = true;
}

Font* SceneText::getFont() const
{
    ORB_CHECK(font_);
    return font_.get();
}

void SceneText::setMaterial(Material& material)
{
    // Each instance is tested by itself and kept if it already uses the material. A replaced one
    // also needs a new mesh instance, since the component's old mesh instance was created with the
    // old material instance.
    const auto replace = [&](boost::intrusive_ptr<MaterialInst>& inst, MeshComponent* component, Mesh& mesh) {
        if (inst && inst->getMaterial() == &material)
            return;
        inst = material.createInst();
        if (component)
            component->setMeshInst(mesh.createInst(inst.get()).get());
    };
    replace(charsMaterialInst_, charsComponent_, *charsMesh_);
    replace(bordersMaterialInst_, bordersComponent_, *bordersMesh_);
    // Fresh instances do not have the font's textures yet. The quads do not depend on the
    // material, so textDirty_ is left alone.
    bindFontTextures();
}

void SceneText::setWideText(const std::wstring& text, std::uint32_t colour, float interval)
{
    if (text != text_ || colour != colour_ || interval != interval_)
    {
        text_ = text;
        colour_ = colour;
        interval_ = interval;
        textDirty_ = true;
    }
    // Tests the flag, not the comparison above, so a size left stale by an earlier setter such as
    // setAutoWidth(true) is measured here as well. The meshes still wait for the next refresh.
    if (textDirty_)
        updateSize();
}

void SceneText::setText(const std::string& utf8Text)
{
    setWideText(PhysFsExt::utf8ToWString(utf8Text.c_str()), colour_, interval_);
}

void SceneText::setTextAndColor(const std::string& utf8Text, std::uint32_t colour)
{
    setWideText(PhysFsExt::utf8ToWString(utf8Text.c_str()), colour, interval_);
}

void SceneText::setColor(std::uint32_t colour)
{
    if (colour == colour_)
        return;
    // The colour is baked into the vertices, so even a pure colour change needs a rebuild.
    textDirty_ = true;
    setWideText(text_, colour, interval_);
}

void SceneText::setInterval(float interval)
{
    if (interval == interval_)
        return;
    textDirty_ = true;
    setWideText(text_, colour_, interval);
}

void SceneText::setWidth(float width)
{
    // Setting exactly the width that was measured still counts as a change while autoWidth_ is on,
    // because width_ turns from a result of measuring into a limit for it.
    if (width != width_ || autoWidth_)
        textDirty_ = true;
    width_ = width;
    autoWidth_ = false;
}

void SceneText::setHeight(float height)
{
    if (height != height_ || autoHeight_)
        textDirty_ = true;
    height_ = height;
    autoHeight_ = false;
}

// Switching off keeps the last measured width as the fixed one. Switching on leaves width_
// unchanged until updateSize() runs.
void SceneText::setAutoWidth(bool autoWidth)
{
    if (autoWidth != autoWidth_)
        textDirty_ = true;
    autoWidth_ = autoWidth;
}

void SceneText::setAutoHeight(bool autoHeight)
{
    if (autoHeight != autoHeight_)
        textDirty_ = true;
    autoHeight_ = autoHeight;
}

// The pivot is an input of the font's layout, so moving it means filling the meshes again.
void SceneText::setPivot(const Vector2& pivot)
{
    if (pivot.x != pivot_.x || pivot.y != pivot_.y)
        textDirty_ = true;
    pivot_ = pivot;
}

void SceneText::setAlignment(TextAlignHor horAlign, TextAlignVert vertAlign)
{
    if (horAlign != horAlign_ || vertAlign != vertAlign_)
        textDirty_ = true;
    horAlign_ = horAlign;
    vertAlign_ = vertAlign;
}

void SceneText::setDrawBorders(bool drawBorders)
{
    if (drawBorders != drawBorders_)
        textDirty_ = true;
    drawBorders_ = drawBorders;
}

void SceneText::setBorderColor(std::uint32_t colour)
{
    // With outlines off the colour is not in use, so storing it is enough: setDrawBorders(true)
    // raises the flag later and the rebuild picks the colour up.
    if (colour != borderColour_ && drawBorders_)
        textDirty_ = true;
    borderColour_ = colour;
}

// Opacity is set on the characters' component alone. Outlines follow because finalOpacity() reads
// that component and updateMesh() multiplies the value into both colours.
void SceneText::setAlpha(float alpha)
{
    ORB_CHECK(charsComponent_);
    if (!charsComponent_)
        return;
    charsComponent_->setOpacity(alpha);
    flagIfOpacityChanged();
}

float SceneText::getAlpha() const
{
    ORB_CHECK(charsComponent_);
    return charsComponent_ ? charsComponent_->getOpacity() : 1.0f;
}

void SceneText::setVisible(bool visible)
{
    ORB_CHECK(charsComponent_);
    if (charsComponent_)
        charsComponent_->setVisible(visible);
    if (bordersComponent_)
        bordersComponent_->setVisible(visible);
}

bool SceneText::isVisible() const
{
    ORB_CHECK(charsComponent_);
    return charsComponent_ && charsComponent_->isVisible();
}

float SceneText::finalOpacity() const
{
    return charsComponent_ ? charsComponent_->getFinalOpacity() : 1.0f;
}

// Requires a font, which the callers check first. A multiplier of 1.2, a line height of 20 and an
// interval of 1.5 give 36.
float SceneText::fontLineHeight() const
{
    return font_->getLineIntervalMul() * font_->getLineHeight() * interval_;
}

// The exact float comparison is sound because meshAlpha_ is stored from the same finalOpacity()
// result at each rebuild.
void SceneText::flagIfOpacityChanged()
{
    if (finalOpacity() != meshAlpha_)
        textDirty_ = true;
}

// Runs the layout with a null mesh, so the bounds follow the current settings even while the
// meshes are stale. Without a font the box is default-constructed.
Aabb SceneText::getDrawnBounds() const
{
    if (!font_)
        return {};
    return layOut(nullptr, colour_, drawBorders_ && font_->supportsBorders());
}

// Characters, outlines and bounds all go through this one call, so they cannot drift apart in
// alignment, size or pivot.
Aabb SceneText::layOut(Mesh* mesh, std::uint32_t colour, bool borders) const
{
    return font_->fillMesh(mesh, text_, colour, horAlign_, vertAlign_, borders, width_, height_, fontLineHeight(),
                           pivot_);
}

void SceneText::updateSize()
{
    if (!canTakeResources() || !(autoWidth_ || autoHeight_))
        return;
    if (!font_)
    {
        width_ = 0.0f;
        height_ = 0.0f;
        return;
    }
    // An automatic width is measured without a limit, a fixed one serves as the limit. With width_
    // at 200 and just autoHeight_ on, the limit is 200, size.y becomes height_ and width_ stays
    // 200.
    const std::optional<float> maxWidth = autoWidth_ ? std::nullopt : std::optional<float>(width_);
    const Vector2 size = font_->measureText(text_, horAlign_ == TAH_Center, nullptr, maxWidth, fontLineHeight());
    if (autoWidth_)
        width_ = size.x;
    if (autoHeight_)
        height_ = size.y;
}

void SceneText::updateMesh()
{
    if (!canTakeResources() || !textDirty_)
        return;
    // Stored before the font check, so a text without a font is not flagged again on every refresh
    // for the same opacity.
    meshAlpha_ = finalOpacity();
    if (!font_)
    {
        for (Mesh* mesh : {charsMesh_.get(), bordersMesh_.get()})
        {
            mesh->lockIndices().setIndices(nullptr, 0);
            mesh->unlockIndices();
        }
        textDirty_ = false;
        return;
    }
    // Must come before the layout, which reads width_ and height_.
    updateSize();
    const std::uint32_t colour = multiplyColourAlpha(colour_, meshAlpha_);
    const std::uint32_t borderColour = multiplyColourAlpha(borderColour_, meshAlpha_);
    layOut(charsMesh_.get(), colour, false);
    if (drawBorders_ && font_->supportsBorders())
        layOut(bordersMesh_.get(), borderColour, true);
    else
    {
        // Skipping the fill alone would leave the outlines of an earlier rebuild on screen, so
        // their indices are emptied.
        bordersMesh_->lockIndices().setIndices(nullptr, 0);
        bordersMesh_->unlockIndices();
    }
    // Characters go first: SceneTextEx sizes its per-character arrays in this call and applies
    // them to the outlines by index in the next.
    updateMeshEx(charsMesh_->lockVertices(), false);
    charsMesh_->unlockVertices();
    updateMeshEx(bordersMesh_->lockVertices(), true);
    bordersMesh_->unlockVertices();
    notifyComponentsRefreshed();
    textDirty_ = false;
}

void SceneText::refresh()
{
    SceneNode::refresh();
    flagIfOpacityChanged();
    updateMesh();
}

// Catches changes made after the last refresh(), so the frame does not show stale quads. With a
// clear flag updateMesh() returns at once.
void SceneText::updateBeforeRender()
{
    flagIfOpacityChanged();
    updateMesh();
}
