#pragma once

#include <cstdint>
#include <vector>

class MeshComponent;
class SceneCamera;
class SceneNode;
class TextureInst;
class View;
struct Matrix44;

// What cameras would draw into the current render target, taken down in
// drawing order: the view's matrices and, for every renderable the view
// collects, its transform and opacity, its meshes and their content
// versions, its materials with their parameters and the frames (and frame
// versions) of every texture they bind. Two equal signatures draw the same
// pixels, so a target that holds the picture of a signature needs no redraw
// while the signature stays equal. What it cannot describe (particles,
// lights, extra views) leaves it unequal to every signature.
//
// It takes down too the part of the target those draws may change, which is
// not compared.
class DrawSignature
{
public:
    // Pixels of a target, from its top left corner.
    struct Area
    {
        std::uint32_t left = 0;
        std::uint32_t top = 0;
        std::uint32_t right = 0;
        std::uint32_t bottom = 0;

        bool isEmpty() const { return left >= right || top >= bottom; }
        bool operator==(const Area&) const = default;
    };

    void clear();
    // Prepares the scene as the camera's render does, then takes its view
    // down; a render with the same aspect and opacity draws what is described.
    void addScene(SceneCamera& camera, float aspect, float opacity);

    bool operator==(const DrawSignature& other) const;

    // What the described draws may change in a width by height target: the
    // boxes of their meshes as their views place them, grown by margin
    // pixels for the rasteriser's rounding; the whole target where a draw is
    // not bounded by its mesh's box (not triangles, vertices blended or
    // carrying their own matrices, a corner on or behind the eye) or the
    // signature is not described.
    Area reach(std::uint32_t width, std::uint32_t height, std::uint32_t margin) const;

private:
    void add(std::uint64_t value) { values_.push_back(value); }
    void add(const void* pointer);
    void add(float value);
    void add(const Matrix44& matrix);
    void addView(const View& view);
    void addNode(const SceneNode& node, const SceneCamera& camera);
    void addMesh(const MeshComponent& component);
    void addTexture(const TextureInst& texture);
    void addReach(const MeshComponent& component);

    std::vector<std::uint64_t> values_;
    bool described_ = true;
    // The view the scene being taken down is drawn through.
    const Matrix44* viewProjection_ = nullptr;
    // Normalised device coordinates; a reach that holds nothing has its
    // lows above its highs.
    float reachLeft_ = 1.0f;
    float reachBottom_ = 1.0f;
    float reachRight_ = -1.0f;
    float reachTop_ = -1.0f;
    bool reachesWhole_ = false;
};
