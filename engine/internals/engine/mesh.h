#pragma once

#include "engine/internals/engine/content_version.h"
#include "engine/internals/engine/mesh_index_data.h"
#include "engine/internals/engine/mesh_vertex_data.h"
#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/internals/math/aabb.h"
#include "engine/internals/math/sphere.h"
#include "engine/internals/serialize/serializable.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <shared_mutex>

class DynamicMesh;
class MaterialInst;
class MeshInst;
class PlatformMesh;
class StaticMesh;

enum PrimitiveType : int
{
    PT_TriangleList = 0,
    PT_TriangleStrip = 1,
    PT_LineList = 2,
    PT_LineStrip = 3,
    PT_PointList = 4,
};

// Geometry shared between its writers (main and loader threads) and its
// platform mesh. Writers hold the vertex or index lock exclusively from lock
// to unlock; unlocking recomputes the bounds and hands the data to the device.
class Mesh : public Serializable, public virtual IntrusivePtrBase
{
public:
    // Takes ownership of the platform mesh (may be null).
    Mesh(PlatformMesh* platformMesh, int primitiveType);
    // Copies the geometry; the copy has no platform mesh.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh() override;

    void serialize(SerializeArchive& arc) override;
    virtual int getMeshType() const { return 0; }
    virtual DynamicMesh* asDynamicMesh() { return nullptr; }
    virtual StaticMesh* asStaticMesh() { return nullptr; }

    MeshVertexData& lockVertices();
    void unlockVertices();
    MeshIndexData& lockIndices();
    void unlockIndices();
    // For a writer holding both, locked vertices first: both are let go
    // before either upload, since an upload reads the other half.
    void unlockVerticesAndIndices();

    // Readers take these shared while they look at the data.
    std::shared_mutex& getVertexMutex() const { return vertexMutex_; }
    std::shared_mutex& getIndexMutex() const { return indexMutex_; }
    const MeshVertexData& getVertexData() const { return vertexData_; }
    const MeshIndexData& getIndexData() const { return indexData_; }

    int getPrimitiveType() const { return primitiveType_; }
    uint32_t getNumPolygons() const;
    bool hasIndices() const { return indexData_.getNumIndices() > 0; }
    const Aabb& getBoundingBox() const { return boundingBox_; }
    const Sphere& getBoundingSphere() const { return boundingSphere_; }
    PlatformMesh* getPlatformMesh() const { return platformMesh_; }
    // Changes when either half is let go after writing, and when a deferred
    // upload reaches the device.
    std::uint64_t getContentVersion() const { return contentVersion_.get(); }
    void touchContent() { contentVersion_.bump(); }

    boost::intrusive_ptr<MeshInst> createInst(MaterialInst* materialInst);

protected:
    // First thing in the most derived destructor: a mesh is torn down on
    // loader threads too, and a deferred upload the main thread runs
    // meanwhile reads the mesh and its platform mesh.
    void cancelDeferredUploads();

private:
    void recomputeBounds();
    void uploadVertices();
    void uploadIndices();

    MeshVertexData vertexData_;
    mutable std::shared_mutex vertexMutex_;
    MeshIndexData indexData_;
    mutable std::shared_mutex indexMutex_;
    int primitiveType_;
    PlatformMesh* platformMesh_;
    Aabb boundingBox_;
    Sphere boundingSphere_;
    ContentVersion contentVersion_;
};

// Written once or rarely; its device buffers are sized exactly.
class StaticMesh final : public Mesh
{
public:
    using Mesh::Mesh;
    ~StaticMesh() override { cancelDeferredUploads(); }
    int getMeshType() const override { return 1; }
    StaticMesh* asStaticMesh() override { return this; }
};

// Geometry that changes size: device buffers are grown with a reserve over
// the largest size seen so far, so they are not recreated every frame.
class DynamicMesh final : public Mesh
{
public:
    using Mesh::Mesh;
    ~DynamicMesh() override { cancelDeferredUploads(); }
    void serialize(SerializeArchive& arc) override;
    int getMeshType() const override { return 2; }
    DynamicMesh* asDynamicMesh() override { return this; }

    uint32_t maxVertices_ = 0;
    uint32_t vertexReservePercent_ = 0;
    uint32_t maxIndices_ = 0;
    uint32_t indexReservePercent_ = 0;
};

using MeshPtr = boost::intrusive_ptr<Mesh>;
