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
class DrawSignature
{
public:
    void clear();
    // Prepares the scene as the camera's render does, then takes its view
    // down; a render with the same aspect and opacity draws what is described.
    void addScene(SceneCamera& camera, float aspect, float opacity);
    bool isDescribed() const { return described_; }

    bool operator==(const DrawSignature& other) const;

private:
    void add(std::uint64_t value) { values_.push_back(value); }
    void add(const void* pointer);
    void add(float value);
    void add(const Matrix44& matrix);
    void addView(const View& view);
    void addNode(const SceneNode& node, const SceneCamera& camera);
    void addMesh(const MeshComponent& component);
    void addTexture(const TextureInst& texture);

    std::vector<std::uint64_t> values_;
    bool described_ = true;
};
