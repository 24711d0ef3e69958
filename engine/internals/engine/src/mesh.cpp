/*
 * Keeps a mesh's vertex and index data, its bounds and its platform buffers in step. Writers call
 * a lock method, change the data it returns and call the matching unlock, which releases the mutex
 * and starts the upload. When the upload cannot happen at once, the platform mesh remembers the
 * source mesh and waits in the render system's list until finalize() runs. Loading ends with the
 * same lock and unlock pairs, so it refreshes the bounds and uploads too.
 */
#include "engine/internals/engine/mesh.h"

#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/platform_mesh.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_utils.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
// Hands freshly written data to the platform mesh: at once on the main
// thread, otherwise through the render system's deferred list.
template <typename Upload, typename Defer>
void uploadOrDefer(PlatformMesh* platformMesh, Upload upload, Defer defer)
{
    if (!platformMesh)
        return;
    RenderSystem* renderSystem = RenderSystem::instance();
    if (renderSystem && renderSystem->canResourcesBeUploaded())
    {
        upload();
        return;
    }
    // The pending source is set before queueing, so a finalize() on another thread cannot meet a
    // queued platform mesh whose source is still missing.
    defer();
    if (renderSystem)
        renderSystem->addDeferredResource(platformMesh);
}
} // namespace

void PlatformMesh::finalize()
{
    // The exchange leaves null behind, so a second finalize() uploads nothing unless a source has
    // been set again.
    if (Mesh* mesh = pendingVertexSource_.exchange(nullptr))
    {
        updateVertexBufferImpl(*mesh);
        mesh->touchContent();
    }
    if (Mesh* mesh = pendingIndexSource_.exchange(nullptr))
    {
        updateIndexBufferImpl(*mesh);
        mesh->touchContent();
    }
}

Mesh::Mesh(PlatformMesh* platformMesh, int primitiveType) : primitiveType_(primitiveType), platformMesh_(platformMesh)
{
}

// Copies each data block under the other mesh's shared lock, so a writer there cannot change it
// halfway through. The platform mesh is not copied, since each mesh deletes its own, and the
// bounds are computed afresh from the copied vertices.
Mesh::Mesh(const Mesh& other)
    : IntrusivePtrBase(other), Serializable(other), primitiveType_(other.primitiveType_), platformMesh_(nullptr)
{
    {
        std::shared_lock vertexLock(other.vertexMutex_);
        vertexData_ = other.vertexData_;
    }
    {
        std::shared_lock indexLock(other.indexMutex_);
        indexData_ = other.indexData_;
    }
    recomputeBounds();
}

Mesh::~Mesh()
{
    // Must come before the delete: the deferred list would otherwise still link to a destroyed
    // platform mesh.
    cancelDeferredUploads();
    delete platformMesh_;
}

void Mesh::cancelDeferredUploads()
{
    if (platformMesh_)
        platformMesh_->leaveDeferredList();
}

void Mesh::serialize(SerializeArchive& arc)
{
    arc % vertexData_ % indexData_ % primitiveType_ % boundingBox_ % boundingSphere_;
    if (arc.isLoading())
    {
        const uint32_t vertexCount = vertexData_.getNumVertices();
        const uint32_t* indices = indexData_.getIndices();
        // Runs before the upload below, so bad indices never reach the platform mesh. With 4
        // vertices, indices 0 to 3 pass and 4 is refused.
        if (indices && std::any_of(indices, indices + indexData_.getNumIndices(),
                                   [vertexCount](uint32_t index) { return index >= vertexCount; }))
        {
            ORB_LOG_ERROR("Mesh::serialize - an index points past the %u vertices", vertexCount);
            throw SerializeUtils::Exception();
        }
        lockVertices();
        unlockVertices();
        lockIndices();
        unlockIndices();
    }
}

MeshVertexData& Mesh::lockVertices()
{
    vertexMutex_.lock();
    return vertexData_;
}

void Mesh::unlockVertices()
{
    recomputeBounds();
    vertexMutex_.unlock();
    uploadVertices();
}

MeshIndexData& Mesh::lockIndices()
{
    indexMutex_.lock();
    return indexData_;
}

void Mesh::unlockIndices()
{
    // The bounds come from the vertices alone: they were recomputed when those were let go.
    indexMutex_.unlock();
    uploadIndices();
}

void Mesh::unlockVerticesAndIndices()
{
    // Needs the vertex lock because it reads the positions; both locks are released before either
    // upload starts.
    recomputeBounds();
    indexMutex_.unlock();
    vertexMutex_.unlock();
    uploadVertices();
    uploadIndices();
}

void Mesh::uploadVertices()
{
    touchContent();
    uploadOrDefer(
        platformMesh_, [this] { platformMesh_->updateVertexBufferImpl(*this); },
        [this] { platformMesh_->setPendingVertexSource(this); });
}

void Mesh::uploadIndices()
{
    touchContent();
    uploadOrDefer(
        platformMesh_, [this] { platformMesh_->updateIndexBufferImpl(*this); },
        [this] { platformMesh_->setPendingIndexSource(this); });
}

uint32_t Mesh::getNumPolygons() const
{
    const uint32_t n = hasIndices() ? indexData_.getNumIndices() : vertexData_.getNumVertices();
    switch (primitiveType_)
    {
    case PT_TriangleList:
        return n / 3;
    case PT_TriangleStrip:
        // The test keeps the unsigned subtraction from wrapping: 5 entries give 3 triangles, while
        // 1 entry would give a huge count.
        return n < 3 ? 0 : n - 2;
    case PT_LineList:
        return n / 2;
    case PT_LineStrip:
        return n < 2 ? 0 : n - 1;
    case PT_PointList:
        return n;
    default:
        ORB_NOENTRY();
        return 0;
    }
}

boost::intrusive_ptr<MeshInst> Mesh::createInst(MaterialInst* materialInst)
{
    return new MeshInst(this, materialInst);
}

// Builds the box first, then centres the sphere on it with the farthest vertex as radius: vertices
// at (0,0,0) and (2,0,0) give centre (1,0,0) and radius 1. Comparing squared lengths leaves a
// single square root. The caller must hold the vertex lock or, as in the copy constructor, be the
// mesh's sole user.
void Mesh::recomputeBounds()
{
    const Vector3* positions = vertexData_.getPositions();
    const uint32_t count = vertexData_.getNumVertices();
    // Aabb::addPoint's comparisons, on corners kept in registers.
    Aabb box;
    Vector3 lowest = box.min_;
    Vector3 highest = box.max_;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector3& p = positions[i];
        lowest = {std::min(lowest.x, p.x), std::min(lowest.y, p.y), std::min(lowest.z, p.z)};
        highest = {std::max(highest.x, p.x), std::max(highest.y, p.y), std::max(highest.z, p.z)};
    }
    box = Aabb(lowest, highest);
    const Vector3 centre = box.getCenter();
    float largestSquared = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        largestSquared = std::max(largestSquared, (positions[i] - centre).lengthSquared());
    boundingBox_ = box;
    boundingSphere_ = Sphere(centre, std::sqrt(largestSquared));
}

void DynamicMesh::serialize(SerializeArchive& arc)
{
    Mesh::serialize(arc);
    arc % maxVertices_ % vertexReservePercent_ % maxIndices_ % indexReservePercent_;
}
