#pragma once

#include "engine/internals/animation/animation.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class DAE;
class daeElement;
class MaterialInst;
class Scene;
class SceneNode;
namespace ColladaDOM141
{
class domAnimation;
class domChannel;
class domCOLLADA;
class domNode;
class domSource;
}

namespace Collada
{

// Why an import stopped; the text is logged and the scene dropped.
class Exception : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every "%" followed by two hexadecimal digits becomes the byte they give;
// a "%" without them is copied as it stands.
std::string urlDecode(std::string_view text);

// Turns one COLLADA 1.4.1 document into a scene: nodes, bones and cameras,
// meshes with their materials, skins and one animation set per animated
// node. An import object lives only while fromMemory runs.
class Import
{
public:
    // Null after the logged reason when the document cannot be read or
    // imported.
    static std::unique_ptr<Scene> fromMemory(const std::string& animSetName, const std::string& documentPath,
                                             const char* data, std::size_t size);
    // Null without a message when the file cannot be read.
    static std::unique_ptr<Scene> fromFile(const std::string& animSetName, const std::string& documentPath);

    Import(const Import&) = delete;
    Import& operator=(const Import&) = delete;
    ~Import();

    struct FloatKey
    {
        float value;
        float time;
    };

private:
    // Keys read for one animated transform part: whole key animations for
    // matrices and unsplit translations, scalar keys otherwise.
    struct Track
    {
        AnimationPtr animation;
        std::vector<FloatKey> keys;
    };

    struct NodeRecord
    {
        SceneNode* sceneNode = nullptr;
        // Placed through an <instance_node>.
        bool instanced = false;
        float rotation[3] = {0.0f, 0.0f, 0.0f};
        Vector3 position;
        std::map<int, Track> tracks;
        std::map<std::string, int> sids;
        // The kinds of the rotate elements recorded, in document order.
        std::vector<int> rotateKinds;
    };

    // Per skin vertex: four packed joint indices and influenceCount weights.
    struct SkinData
    {
        std::vector<std::uint32_t> boneIndices;
        std::vector<float> weights;
        std::uint32_t influenceCount = 0;
        std::size_t jointCount = 0;
        // One past the largest joint index the vertices use.
        std::size_t jointsUsed = 0;
    };

    // One face list of a geometry as its own mesh, with the material symbol
    // the list names.
    struct MeshBlock
    {
        MeshPtr mesh;
        std::string symbol;
    };

    // A face list turned into triangles: stride index values per corner,
    // three corners per triangle.
    struct FaceList
    {
        const daeElement* element = nullptr;
        std::string geometry;
        std::vector<std::uint64_t> corners;
        std::size_t stride = 1;
    };

    struct CachedMesh
    {
        std::vector<MeshBlock> blocks;
        // One past the largest joint index the meshes' vertices use; 0 for plain meshes.
        std::size_t jointsUsed = 0;
    };

    Import(const std::string& animSetName, const std::string& documentPath, Scene& scene);
    void run(const char* data, std::size_t size);
    std::string utf8Document(const char* data, std::size_t size) const;

    Vector3 convertVector(const Vector3& v) const;
    Matrix44 convertMatrix(const Matrix44& m) const;
    float angleSign() const { return upAxis_ == 0 ? 1.0f : -1.0f; }

    void loadSceneNode(ColladaDOM141::domNode& element, SceneNode& parent);
    SceneNode* createCamera(ColladaDOM141::domNode& element, const std::string& name);
    void registerRecord(const ColladaDOM141::domNode& element, std::size_t index);
    void readTransform(ColladaDOM141::domNode& element, NodeRecord& record, const std::string& name);
    void attachGeometries(ColladaDOM141::domNode& element, SceneNode& node, const std::string& name);
    void attachController(SceneNode& node, ColladaDOM141::domNode& element);
    const std::vector<MeshBlock>& loadGeometry(daeElement* element, const SkinData* skin);
    MeshPtr buildMesh(const FaceList& faces, const SkinData* skin);
    boost::intrusive_ptr<MaterialInst> loadMaterial(daeElement* element);
    boost::intrusive_ptr<MaterialInst> boundMaterial(daeElement* bindMaterial, const std::string& symbol,
                                                     const std::string& nodeName);
    boost::intrusive_ptr<MaterialInst> defaultMaterial() const;
    std::string logName() const;
    std::string resolveReference(const std::string& reference) const;
    std::vector<ColladaDOM141::domAnimation*> animationsInOrder() const;
    void loadAnimations();
    void readChannel(ColladaDOM141::domChannel& channel, std::size_t& keyless);
    bool eulerAnglesKeepRotateOrder(const NodeRecord& record) const;
    AnimationPtr composedRotation(const NodeRecord& record) const;
    void buildAnimationSet(NodeRecord& record);

    std::string baseFolder_;
    std::string animationSetName_;
    Scene& scene_;
    std::unique_ptr<DAE> dae_;
    ColladaDOM141::domCOLLADA* document_ = nullptr;
    std::unordered_map<const daeElement*, CachedMesh> meshCache_;
    std::vector<NodeRecord> nodeRecords_;
    std::map<std::string, std::size_t> name2Nodes_;
    std::map<std::string, std::size_t> sid2Nodes_;
    std::map<std::string, std::size_t> id2Nodes_;
    std::vector<std::pair<SceneNode*, ColladaDOM141::domNode*>> pendingControllers_;
    // The nodes being loaded, outermost first, so that <instance_node> cannot place a node inside itself.
    std::vector<const ColladaDOM141::domNode*> loading_;
    // Above 0 while the nodes of an <instance_node> are placed.
    int instanceDepth_ = 0;
    int upAxis_ = 0;
};

} // namespace Collada
