/*
 * Builds and animates a jagged bolt as a triangle strip with two vertices per point of its centre
 * line. updateMesh turns the distance between the end points into a number of sections, writes
 * both end pairs, and lets subdivide fill the pairs between them through fillSection. The texture
 * offset is shared state: it shifts the texture along the bolt and also feeds the noise lookup, so
 * one new value changes both. postUpdate only draws that value, and the shape follows at the next
 * updateMesh, which refresh calls. Setters for points, width and section length likewise wait for
 * that rebuild.
 */
#include "engine/internals/particle/lightning.h"

#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_frame.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace
{
// Both colours have the same white rgb and differ only in alpha, so the blend between an end and
// its neighbour fades out without darkening.
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kClearWhite = 0x00FFFFFFu;

// What a copy gets: a copy cannot be given the original's curve settings.
constexpr NoiseFunction::Settings kCopyNoise{0.0f, 0.2f, 0.6f, std::numeric_limits<float>::lowest(),
                                             std::numeric_limits<float>::max()};

// 0.95 to the power of a seed: seeds grow by at most 2 a level, and the
// section cap keeps the levels below 13, so the table covers them all.
constexpr std::size_t kDampingPowers = 64;
// The running product is kept in double and narrowed per entry, so float rounding does not build
// up. Entry 0 is 1, entry 2 is 0.9025.
constexpr std::array<float, kDampingPowers> kDamping = [] {
    std::array<float, kDampingPowers> powers{};
    double power = 1.0;
    for (float& entry : powers)
    {
        entry = float(power);
        power *= 0.95;
    }
    return powers;
}();

float dampingFor(std::int32_t seed)
{
    // The sign is tested before the cast, because a negative seed would turn into a huge index.
    return seed >= 0 && std::size_t(seed) < kDampingPowers ? kDamping[std::size_t(seed)] : std::pow(0.95f, float(seed));
}

boost::intrusive_ptr<Mesh> createLightningStrip()
{
    // Without a render system the strip is a mesh with a null owner, so the constructor has a mesh
    // to fill either way.
    if (RenderSystem* renderSystem = RenderSystem::instance())
        return renderSystem->createDynamicMesh(PT_TriangleStrip);
    return new DynamicMesh(nullptr, PT_TriangleStrip);
}

bool isPositiveFinite(float value)
{
    // NaN already fails the comparison with zero; isfinite is there for infinity.
    return value > 0.0f && std::isfinite(value);
}

// The frame's width over its height; 1 without a texture.
float frameAspect(const TextureInst* textureInst)
{
    if (!textureInst)
        return 1.0f;
    const TextureFrame* current = textureInst->getCurrentFrame();
    const TextureFramePlain* frame = current ? current->asPlain() : nullptr;
    ORB_CHECK(frame);
    // A missing frame or a height of 0 counts as square, which avoids a division by zero.
    if (!frame || frame->getHeight() == 0)
        return 1.0f;
    return float(frame->getWidth()) / float(frame->getHeight());
}
} // namespace

Lightning* Lightning::create(Scene& scene, const NoiseFunction::Settings& noiseSettings, const CrcString& name)
{
    auto* lightning = new Lightning(scene, noiseSettings, name);
    // Called once the constructor is done, so onCreated sees a complete Lightning.
    lightning->onCreated();
    return lightning;
}

Lightning::Lightning(Scene& scene, const NoiseFunction::Settings& noiseSettings, const CrcString& name)
    : SceneNode(scene, name), textureOffset_(drawTextureOffset()), noise_(noiseSettings)
{
    if (TextureMan* textures = TextureMan::instance())
        textureInst_ = textures->loadResource("engine/textures/lightning")->createInst();
    // The material instance comes before the mesh instance, which is created with it. Without a
    // manager the matching pointer stays null, and later code tests for that.
    if (MaterialMan* materials = MaterialMan::instance())
        materialInst_ = materials->loadResource("materials/lightning")->createInst();
    if (materialInst_)
        materialInst_->getParams().setTexture(MaterialParams::TextureDiffuse, textureInst_.get());
    mesh_ = createLightningStrip();
    meshComponent_ = new MeshComponent(mesh_->createInst(materialInst_.get()).get());
    attachComponent(meshComponent_);
    updateMesh();
}

Lightning::Lightning(const Lightning& source, Scene& scene)
    : SceneNode(source, scene), textureOffset_(source.textureOffset_), noise_(kCopyNoise)
{
    ORB_NOENTRY();
    // The base copied the mesh component, which still shows the source's
    // mesh; the copy has no mesh and must not draw that one.
    const auto& components = getComponents();
    // Walks backwards so that a removal does not shift the entries still to be visited. The
    // removed component is deleted here, and meshComponent_ stays null in the copy.
    for (std::size_t i = components.size(); i-- > 0;)
        if (MeshComponent* mesh = components[i]->asMeshComponent())
            if (mesh->getMeshInst() && mesh->getMeshInst()->getMesh() == source.mesh_.get())
                delete removeComponent(i);
}

// Defaulted here and not in the header, where the types held by the intrusive pointers are only
// forward declared.
Lightning::~Lightning() = default;

SceneNode* Lightning::cloneSelf(Scene& scene) const
{
    return new Lightning(*this, scene);
}

float Lightning::drawTextureOffset()
{
    // One of a hundred steps from 0.00 to 0.99; a draw of 1257 gives 0.57.
    return float(Random15::next() % 100) / 100.0f;
}

void Lightning::setNoiseSettings(const NoiseFunction::Settings& settings)
{
    // The curve is replaced as a whole and the strip rebuilt at once, without waiting for a
    // refresh.
    noise_ = NoiseFunction(settings);
    updateMesh();
}

void Lightning::setTexture(TextureInst* textureInst)
{
    // Stored even when there is no material instance, so that setMaterial can apply it later.
    textureInst_ = textureInst;
    if (!materialInst_)
        return;
    MaterialParams& params = materialInst_->getParams();
    if (textureInst)
    {
        params.setTexture(MaterialParams::TextureDiffuse, textureInst);
        return;
    }
    const auto entry = params.findEntry(MaterialParams::TextureDiffuse);
    if (entry != params.endEntry())
        params.eraseEntry(entry);
}

void Lightning::setMaterial(Material& material)
{
    materialInst_ = material.createInst();
    // The component's mesh instance has to be pointed at the new material instance, or it would
    // keep using the previous one.
    if (meshComponent_ && meshComponent_->getMeshInst())
        meshComponent_->getMeshInst()->setMaterialInst(materialInst_.get());
    // The new instance knows nothing of the bolt's own texture, so it is set again.
    if (textureInst_)
        materialInst_->getParams().setTexture(MaterialParams::TextureDiffuse, textureInst_.get());
}

void Lightning::setSectionLength(float length)
{
    if (!isPositiveFinite(length))
        ORB_LOG_ERROR("Lightning '%s': section length %f is not a positive number; the bolt is not drawn",
                      getName().text.c_str(), double(length));
    // A bad length is stored too; updateMesh tests it at each rebuild and then empties the strip.
    sectionLength_ = length;
}

void Lightning::refresh()
{
    SceneNode::refresh();
    updateMesh();
}

void Lightning::postUpdate(float dt)
{
    // At speed 1 a new offset comes once more than 0.05 seconds have added up, at speed 2 in half
    // that time, and at speed 0 not at all. The timer restarts from zero, so a long frame draws
    // one offset, not several.
    flickerTimer_ += flickerSpeed_ * dt;
    if (flickerTimer_ > kFlickerPeriod)
    {
        textureOffset_ = drawTextureOffset();
        flickerTimer_ = 0.0f;
    }
}

void Lightning::writeIndices(std::uint32_t count)
{
    // Only this node writes its mesh, so the count can be read without the lock;
    // an unchanged strip keeps its index buffer on the device.
    if (mesh_->getIndexData().getNumIndices() == count)
        return;
    // The list only grows. Since it counts up from 0, its first part serves any shorter strip.
    if (indices_.size() < count)
    {
        indices_.resize(count);
        std::iota(indices_.begin(), indices_.end(), 0u);
    }
    mesh_->lockIndices().setIndices(indices_.data(), count);
    mesh_->unlockIndices();
}

void Lightning::updateMesh()
{
    ORB_CHECK(mesh_);
    if (!mesh_)
        return;
    const Vector2 span = target_ - source_;
    std::uint32_t sections = 0;
    const bool drawn = isPositiveFinite(sectionLength_);
    if (drawn)
    {
        // NaN (a point that is not a number) gives no sections.
        const float ratio = span.length() / sectionLength_;
        // The cap is tested before the cast, as a float too large for the integer type has no
        // defined conversion. A span of 95 with length 10 gives 9 sections, while a span shorter
        // than one section gives 0.
        sections = ratio >= float(kMaxSections) ? kMaxSections : (ratio >= 1.0f ? std::uint32_t(ratio) : 0u);
    }
    // Each section boundary has two vertices, so 9 sections need 20. A bolt that is not drawn gets
    // 0, which empties the strip left by an earlier rebuild.
    const std::uint32_t vertexCount = drawn ? 2 * sections + 2 : 0;
    writeIndices(vertexCount);

    MeshVertexData& vertices = mesh_->lockVertices();
    vertices.setFormat(MeshVertexData::VF_Colours, 1);
    vertices.setTexChannelDimensions(0, 2);
    vertices.setNumVertices(vertexCount);
    if (drawn)
    {
        // The array pointers are taken after the format and vertex count are set, since either may
        // move the storage. With a width of 10 and a square frame the texture repeats every 17.5
        // units.
        Strip strip{vertices.getPositions(), vertices.getColours(), vertices.getTexChannelCoords(0),
                    width_ * 1.75f * frameAspect(textureInst_.get())};
        Vector2 direction = span;
        direction.normalizeFast();
        const Vector2 side(direction.y, -direction.x);
        // The ends are never displaced, so the bolt always meets both points. With 0 sections both
        // calls write pair 0 and the target's values remain.
        fillSection(strip, 0, source_, side, true);
        fillSection(strip, sections, target_, side, true);
        subdivide(strip, 0, sections, source_, target_, 2);
    }
    mesh_->unlockVertices();
}

// Places the middle point between a and b, which belong to the pairs lo and hi, then does the same
// for both halves. The halves start from the moved point, so small kinks sit on top of larger
// ones. Each pair strictly between lo and hi is written once: for 0 to 9 that is pair 4 first,
// then 0 to 4 and 4 to 9.
void Lightning::subdivide(Strip& strip, std::uint32_t lo, std::uint32_t hi, const Vector2& a, const Vector2& b,
                          std::int32_t seed) const
{
    // Neighbouring pairs have nothing between them, which ends the recursion and also covers a
    // bolt of 0 or 1 sections.
    if (hi - lo < 2)
        return;
    const Vector2 edge = b - a;
    const float length = edge.length();
    Vector2 side = edge;
    side.normalizeFast();
    side = Vector2(side.y, -side.x);
    const Vector2 middle = (a + b) / 2.0f;

    // The seed's bytes hashed like a material parameter name (little-endian).
    unsigned char bytes[4];
    const std::uint32_t bits = std::uint32_t(seed);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    // The hash depends on the seed alone, so with an unchanged offset and curve a rebuild gives
    // the same kinks.
    const std::uint32_t hash = MaterialParams::hashName(reinterpret_cast<const char*>(bytes), 4);
    // fmod(x, 1) for the x >= 0 here, exactly, without the library call.
    const float x = float(double(hash % 360) * 0.017453292) + float(double(seed) * 0.57) * (textureOffset_ * 0.5f);
    // Keeps the fraction as the place on the noise curve. With seed 2, offset 0.5 and a hash
    // remainder of 90, x is 1.5708 + 0.285 = 1.8558 and t is 0.8558.
    const float t = x - std::floor(x);
    const float factor = dampingFor(seed);
    float displacement = factor * noise_(t);
    // Even seeds push to the other side. The two halves get seeds of opposite parity, so equal
    // noise values would bend them in opposite directions.
    if (seed % 2 == 0)
        displacement = -displacement;

    // The displacement is a fraction of the edge length, so shorter edges move less. For seed 2, a
    // noise value of 0.1 and a length of 100, the point moves 9.025 units against side.
    const Vector2 moved = middle + side * (displacement * length);
    const std::uint32_t mid = (lo + hi) / 2;
    fillSection(strip, mid, moved, side, false);
    subdivide(strip, lo, mid, a, moved, seed + 1);
    subdivide(strip, mid, hi, moved, b, seed + 2);
}

void Lightning::fillSection(Strip& strip, std::uint32_t index, const Vector2& point, const Vector2& side,
                            bool end) const
{
    // Measured straight from the source, not along the kinks, so u needs no running total and
    // pairs can be written in any order.
    const float u = textureOffset_ + (point - source_).length() / strip.repeatLength;
    // The width is applied to each side, so the strip is twice width_ across.
    const Vector2 left = point + side * width_;
    const Vector2 right = point - side * width_;
    const std::uint32_t first = 2 * index;
    strip.positions[first] = Vector3(left.x, left.y, 0.0f);
    strip.positions[first + 1] = Vector3(right.x, right.y, 0.0f);
    const std::uint32_t colour = end ? kClearWhite : kOpaqueWhite;
    strip.colours[first] = colour;
    strip.colours[first + 1] = colour;
    // Two floats per vertex: pair 3 has vertices 6 and 7 and its coordinates start at float 12.
    float* coords = strip.texCoords + std::size_t(2) * first;
    coords[0] = u;
    coords[1] = 0.0f;
    coords[2] = u;
    coords[3] = 1.0f;
}
