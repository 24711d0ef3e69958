/*
 * Keeps the Direct3D buffers of one mesh in step with its arrays in main memory and draws from
 * them. An update locks the buffer mutex and then the mesh's own, works out the layout, finds
 * storage that fits and copies the arrays into it. Small dynamic meshes take a block of a pooled
 * vertex buffer, other meshes own theirs, and a mesh with the window's quad indices borrows the
 * window's index buffer. A device reset drops this storage; afterwards it is rebuilt from the mesh
 * last uploaded, at once on the main thread or else through the deferred queue.
 */
#include "engine/internals/engine_dx/platform_mesh_dx.h"

#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine_dx/render_wnd_dx.h"
#include "engine/internals/logger/logger.h"

#include <array>
#include <cstring>
#include <shared_mutex>

namespace Gpu = Platform::Gpu;

namespace
{
// Highest vertex count that still gets 16-bit indices: 65535 vertices end at index 65534, while
// 65536 vertices already switch to 32-bit.
constexpr uint32_t kIndexLimit16 = 65535;

// Null when there is no render system or it has no window yet, so callers test the result before
// creating or drawing anything.
Gpu::Device* device()
{
    RenderSystemDX* renderSystem = RenderSystemDX::instance();
    return renderSystem ? renderSystem->getDevice() : nullptr;
}

// Picks the position part of the vertex format. Bone indices take one more beta slot after the
// weights: 2 weights with indices give XyzB3 plus LastBetaUByte4, 2 weights without them give
// XyzB2.
uint32_t positionFormat(uint32_t weights, bool boneIndices)
{
    static const uint32_t withIndices[] = {Gpu::Fvf::XyzB1, Gpu::Fvf::XyzB2, Gpu::Fvf::XyzB3, Gpu::Fvf::XyzB4};
    static const uint32_t plain[] = {Gpu::Fvf::Xyz, Gpu::Fvf::XyzB1, Gpu::Fvf::XyzB2, Gpu::Fvf::XyzB3, Gpu::Fvf::XyzB4};
    if (boneIndices)
        return withIndices[weights < 3 ? weights : 3] | Gpu::Fvf::LastBetaUByte4;
    return plain[weights < 4 ? weights : 4];
}

// Copies per-vertex arrays into interleaved vertices.
class VertexStreams
{
public:
    // An absent array adds nothing.
    void add(const void* values, uint32_t bytesPerVertex)
    {
        if (!values || bytesPerVertex == 0)
            return;
        // The test below repeats the condition so that a field too many is dropped rather than
        // written past the array, should the check let execution go on.
        ORB_CHECK(count_ < streams_.size());
        if (count_ < streams_.size())
            streams_[count_++] = {static_cast<const uint8_t*>(values), bytesPerVertex};
    }

    // Writes the fields of one vertex; the end of what it wrote.
    uint8_t* write(uint8_t* out, uint32_t vertex) const
    {
        for (size_t s = 0; s < count_; ++s)
        {
            const Stream& stream = streams_[s];
            // The vertex number is widened before the multiplication, so the byte offset is not
            // computed in 32 bits.
            copyValues(out, stream.values + size_t(vertex) * stream.bytes, stream.bytes);
            out += stream.bytes;
        }
        return out;
    }

    // Vertices are packed without gaps, each starting where write ended the last. The sum of the
    // stream sizes therefore has to equal the stride that buildVertexFormat computes for the same
    // data.
    void interleave(uint8_t* out, uint32_t vertices) const
    {
        for (uint32_t v = 0; v < vertices; ++v)
            out = write(out, v);
    }

private:
    // Borrows the mesh's array without owning it, so the mesh's vertex lock has to be held for as
    // long as the streams are in use.
    struct Stream
    {
        const uint8_t* values = nullptr;
        uint32_t bytes = 0;
    };

    // Fixed sizes become plain moves.
    static void copyValues(uint8_t* out, const uint8_t* values, uint32_t bytes)
    {
        switch (bytes)
        {
        case 4:
            std::memcpy(out, values, 4);
            break;
        case 8:
            std::memcpy(out, values, 8);
            break;
        case 12:
            std::memcpy(out, values, 12);
            break;
        // Takes the remaining sizes, such as the 16 bytes of a four-component texture channel.
        default:
            std::memcpy(out, values, bytes);
            break;
        }
    }

    // Position, weights, bone indices, normal, colour, 8 channels, 3 extras.
    std::array<Stream, 16> streams_{};
    // Entries below this count are filled; their order is the order of the fields in the vertex.
    size_t count_ = 0;
};

// The arrays a vertex is made of, in the order of its fields; looked up once
// rather than for every vertex. vertices: how many will be read.
VertexStreams streamsOf(const MeshVertexData& vd, uint32_t vertices)
{
    VertexStreams streams;
    // Positions may be missing only when no vertex will be read, as for an empty mesh.
    ORB_CHECK(vertices == 0 || vd.getPositions());
    streams.add(vd.getPositions(), sizeof(Vector3));
    if (const uint32_t weights = vd.getNumWeights(); weights > 0)
    {
        ORB_CHECK(vertices == 0 || vd.getWeights());
        streams.add(vd.getWeights(), weights * sizeof(float));
    }
    // The bone indices of a vertex are packed into one 32-bit value, which is the 4 bytes
    // buildVertexFormat adds for them.
    streams.add(vd.getBoneIndices(), sizeof(uint32_t));
    streams.add(vd.getNormals(), sizeof(Vector3));
    streams.add(vd.getColours(), sizeof(uint32_t));
    for (uint32_t c = 0; c < vd.getNumTexChannels(); ++c)
        streams.add(vd.getTexChannelCoords(c), vd.getTexChannelDimensions(c) * sizeof(float));
    // The extra vectors follow the texture channels because the format declares them as further
    // three-component texture coordinates.
    for (const Vector3* extra : {vd.getExtraVectorsA(), vd.getExtraVectorsB(), vd.getExtraVectorsC()})
        streams.add(extra, sizeof(Vector3));
    return streams;
}

// An unknown type is reported and then drawn as a triangle list, so the caller gets a usable value
// either way.
Gpu::PrimitiveType devicePrimitive(int primitiveType)
{
    switch (primitiveType)
    {
    case PT_TriangleList:
        return Gpu::PrimitiveType::TriangleList;
    case PT_TriangleStrip:
        return Gpu::PrimitiveType::TriangleStrip;
    case PT_LineList:
        return Gpu::PrimitiveType::LineList;
    case PT_LineStrip:
        return Gpu::PrimitiveType::LineStrip;
    case PT_PointList:
        return Gpu::PrimitiveType::PointList;
    default:
        ORB_NOENTRY();
        return Gpu::PrimitiveType::TriangleList;
    }
}
} // namespace

// Registers for device reset notices, which the destructor has to give up again.
PlatformMeshDX::PlatformMeshDX()
{
    if (RenderSystemDX* renderSystem = RenderSystemDX::instance())
        renderSystem->addCallback(*this);
}

// Notices are left before any buffer mutex is taken. A reset holds the callback lock while it
// takes these mutexes, so the opposite order could deadlock, and a notice could otherwise reach a
// mesh that is half destroyed.
PlatformMeshDX::~PlatformMeshDX()
{
    // Meshes go with their views on loader threads too.
    leaveDeviceResetNotices();
    {
        std::lock_guard lock(vertexBufferMutex_);
        vertexBuffer_.reset();
        releaseBlock();
    }
    std::lock_guard lock(indexBufferMutex_);
    indexBuffer_.reset();
}

// Returns a shared pointer taken under the lock, so the buffer outlives a concurrent update. For a
// pooled mesh this is the whole pool buffer, not just the mesh's own block.
std::shared_ptr<Gpu::VertexBuffer> PlatformMeshDX::getVertexBuffer() const
{
    std::lock_guard lock(vertexBufferMutex_);
    return isInSharedVertexBuffer() ? blockPool_->buffer() : vertexBuffer_;
}

// Makes sure the mesh holds a block of the current format and stride. A matching block is kept, so
// repeated updates of a quad stay in the same place; otherwise the old one goes back before a new
// one is requested. The caller holds vertexBufferMutex_ and vertexFormat_ and vertexSize_ are
// already set.
bool PlatformMeshDX::takeBlock(Gpu::Device* gpu)
{
    if (isInSharedVertexBuffer() && blockPool_->fvf() == vertexFormat_ && blockPool_->stride() == vertexSize_)
        return true;
    releaseBlock();
    if (!gpu)
        return false;
    blockPool_ = gpu->vertexBlockPool(vertexFormat_, vertexSize_, kQuadVertices);
    block_ = blockPool_->acquire();
    return isInSharedVertexBuffer();
}

// Gives the block back while the pool pointer is still held, then clears both. Calling it without
// a block is harmless.
void PlatformMeshDX::releaseBlock()
{
    if (isInSharedVertexBuffer())
        blockPool_->release(block_);
    block_ = Gpu::VertexBlockPool::NoBlock;
    blockPool_.reset();
}

// Returns memory for writing the vertices, or null with the failed storage already dropped. A
// dynamic mesh goes to the pool while its peak vertex count is at most kQuadVertices; updates only
// raise that peak, so a mesh that once outgrew a quad stays in its own buffer.
void* PlatformMeshDX::lockVertexStorage(Gpu::Device* gpu, uint32_t n, uint32_t capacity, DynamicMesh* dynamicMesh)
{
    void* data = nullptr;
    if (dynamicMesh && dynamicMesh->maxVertices_ > 0 && dynamicMesh->maxVertices_ <= kQuadVertices)
    {
        // A mesh has either a block or its own buffer, since the other methods choose between them
        // by whether a block is held.
        vertexBuffer_.reset();
        if (!takeBlock(gpu) || !Gpu::succeeded(blockPool_->lock(block_, &data)))
        {
            releaseBlock();
            return nullptr;
        }
        return data;
    }
    releaseBlock();
    if (!vertexBuffer_)
    {
        if (capacity * vertexSize_ == 0 || !gpu)
            return nullptr;
        // Direct3D 9 does not allow dynamic buffers in the managed pool, so dynamic meshes use the
        // default pool and static ones the managed pool.
        const uint32_t usage = Gpu::Usage::WriteOnly | (dynamicMesh ? Gpu::Usage::Dynamic : 0);
        vertexBuffer_ = gpu->createVertexBuffer(capacity * vertexSize_, usage, vertexFormat_,
                                                dynamicMesh ? Gpu::Pool::Default : Gpu::Pool::Managed);
        if (!vertexBuffer_)
            return nullptr;
    }
    // Discard lets the driver hand out fresh memory instead of waiting for draws still using the
    // old contents. That suits an update that rewrites every vertex, and it is valid for dynamic
    // buffers only.
    if (!Gpu::succeeded(vertexBuffer_->lock(0, 0, &data, dynamicMesh ? Gpu::Lock::Discard : Gpu::Lock::None)))
    {
        vertexBuffer_.reset();
        return nullptr;
    }
    return data;
}

std::shared_ptr<Gpu::IndexBuffer> PlatformMeshDX::getIndexBuffer() const
{
    std::lock_guard lock(indexBufferMutex_);
    return indexBuffer_;
}

// Derives the format flags and the stride from the arrays present, in step with the field order of
// streamsOf. Position, normal and one two-component channel give 12 + 12 + 8 = 32 bytes.
void PlatformMeshDX::buildVertexFormat(const MeshVertexData& vd, uint32_t& format, uint32_t& size)
{
    const uint32_t weights = vd.getNumWeights();
    const bool boneIndices = vd.getBoneIndices() != nullptr;
    format = positionFormat(weights, boneIndices);
    size = 12 + 4 * weights + (boneIndices ? 4 : 0);
    if (vd.getNormals())
    {
        format |= Gpu::Fvf::Normal;
        size += 12;
    }
    if (vd.getColours())
    {
        format |= Gpu::Fvf::Diffuse;
        size += 4;
    }
    const uint32_t channels = vd.getNumTexChannels();
    for (uint32_t i = 0; i < channels; ++i)
    {
        // Two components are the default of the format and need no flag.
        const uint32_t dims = vd.getTexChannelDimensions(i);
        if (dims == 1)
            format |= Gpu::Fvf::texCoordSize1(i);
        else if (dims == 3)
            format |= Gpu::Fvf::texCoordSize3(i);
        else if (dims == 4)
            format |= Gpu::Fvf::texCoordSize4(i);
        size += 4 * dims;
    }
    // Extra vectors take the texture slots after the real channels. With 2 channels and only A and
    // C present, A gets slot 2, C gets slot 3 and the format declares 4.
    uint32_t texCount = channels;
    for (const Vector3* extra : {vd.getExtraVectorsA(), vd.getExtraVectorsB(), vd.getExtraVectorsC()})
    {
        if (!extra)
            continue;
        format |= Gpu::Fvf::texCoordSize3(texCount++);
        size += 12;
    }
    format |= Gpu::Fvf::tex(texCount);
}

// Looks the arrays up again for each call, which is acceptable for the few vertices of a quad;
// whole meshes go through interleave. Returns the end of the written vertex so that callers can
// append to it.
uint8_t* PlatformMeshDX::writeVertex(const MeshVertexData& vd, uint32_t v, uint8_t* out)
{
    return streamsOf(vd, 1).write(out, v);
}

// Answers whether the mesh can join a quad batch: its vertices sit in a pooled block, nothing
// waits for upload and its index buffer is the window's quad buffer. Otherwise null.
const PlatformMeshDX* PlatformMeshDX::asSharedQuad() const
{
    if (deviceLost_ || !isInSharedVertexBuffer() || hasPendingUploads())
        return nullptr;
    RenderSystemDX* renderSystem = RenderSystemDX::instance();
    RenderWndDX* window = renderSystem ? renderSystem->getRenderWnd() : nullptr;
    return window && window->ibQuad_ && indexBuffer_ == window->ibQuad_ ? this : nullptr;
}

uint32_t PlatformMeshDX::dynamicCapacity(uint32_t maximum, uint32_t reservePercent)
{
    // The percentage goes through single precision, as stored buffers expect:
    // a reserve of 50 over 8 elements gives 11.
    const double percent = double(0.01f);
    // The conversion cuts off the fraction, and 0.01f is slightly below 0.01: the example reaches
    // 11.9999999 and becomes 11, where exact arithmetic would give 12. A reserve of 0 gives the
    // maximum itself.
    return static_cast<uint32_t>((double(reservePercent) * percent + 1.0) * double(maximum));
}

void PlatformMeshDX::updateVertexBufferImpl(Mesh& mesh)
{
    std::lock_guard bufferLock(vertexBufferMutex_);
    if (deviceLost_)
        return;
    vertexFormat_ = 0;
    vertexSize_ = 0;
    // Remembered so that afterDeviceReset can upload the same mesh again.
    lastSource_ = &mesh;

    // Held until the copy is done, because the streams point straight into the mesh's arrays.
    std::shared_lock meshLock(mesh.getVertexMutex());
    const MeshVertexData& vd = mesh.getVertexData();
    const uint32_t n = vd.getNumVertices();
    DynamicMesh* dynamicMesh = mesh.asDynamicMesh();
    uint32_t capacity = n;
    if (dynamicMesh)
    {
        // Capacity follows the largest count seen, so a mesh whose size goes up and down does not
        // recreate its buffer each time.
        dynamicMesh->maxVertices_ = std::max(dynamicMesh->maxVertices_, n);
        capacity = dynamicCapacity(dynamicMesh->maxVertices_, dynamicMesh->vertexReservePercent_);
    }
    buildVertexFormat(vd, vertexFormat_, vertexSize_);

    if (vertexBuffer_)
    {
        const Gpu::BufferDescription& desc = vertexBuffer_->description();
        // A dynamic buffer may be larger than needed, a static one must match exactly. With room
        // for 11 vertices, a dynamic mesh of 10 reuses the buffer and one of 12 gets a new one.
        const bool fits = dynamicMesh ? desc.size >= n * vertexSize_ : desc.size == n * vertexSize_;
        if (!fits || desc.fvf != vertexFormat_)
            vertexBuffer_.reset();
    }
    void* data = lockVertexStorage(device(), n, capacity, dynamicMesh);
    // No storage of either kind means that creating or locking it failed, or that there is nothing
    // to store; drawing then skips the mesh.
    if (!vertexBuffer_ && !isInSharedVertexBuffer())
        return;
    ORB_CHECK(data);
    if (!data)
    {
        // The lock succeeded without giving memory, so it is undone before the storage is dropped.
        if (isInSharedVertexBuffer())
            blockPool_->unlock();
        else
            vertexBuffer_->unlock();
        releaseBlock();
        vertexBuffer_.reset();
        return;
    }

    streamsOf(vd, n).interleave(static_cast<uint8_t*>(data), n);
    if (isInSharedVertexBuffer())
    {
        // After a failed unlock the contents cannot be relied on, so the storage is given up
        // instead of being drawn.
        if (!Gpu::succeeded(blockPool_->unlock()))
            releaseBlock();
    }
    else if (!Gpu::succeeded(vertexBuffer_->unlock()))
    {
        vertexBuffer_.reset();
    }
}

// Points the mesh at the window's quad index buffer if its indices equal the window's, which saves
// a buffer per quad and lets asSharedQuad recognise it. The caller holds indexBufferMutex_ and the
// mesh's index lock.
bool PlatformMeshDX::sharesQuadIndexBuffer(const Mesh& mesh)
{
    RenderSystemDX* renderSystem = RenderSystemDX::instance();
    RenderWndDX* window = renderSystem ? renderSystem->getRenderWnd() : nullptr;
    if (!window || !window->ibQuad_ || !(mesh.getIndexData() == window->quadIndices_))
        return false;
    indexBuffer_ = window->ibQuad_;
    return true;
}

void PlatformMeshDX::updateIndexBufferImpl(Mesh& mesh)
{
    std::lock_guard bufferLock(indexBufferMutex_);
    if (deviceLost_)
        return;
    lastSource_ = &mesh;
    // Read before the indices are locked: writers lock vertices first.
    uint32_t vertexCount = 0;
    {
        std::shared_lock vertexLock(mesh.getVertexMutex());
        vertexCount = mesh.getVertexData().getNumVertices();
    }
    std::shared_lock meshLock(mesh.getIndexMutex());
    if (sharesQuadIndexBuffer(mesh))
        return;
    fillIndexBuffer(mesh, mesh.asDynamicMesh(), vertexCount);
}

// Fills an index buffer that the mesh owns. The vertex count, not the highest index, decides
// between 16 and 32 bits.
void PlatformMeshDX::fillIndexBuffer(const Mesh& mesh, DynamicMesh* dynamicMesh, uint32_t vertexCount)
{
    const MeshIndexData& indices = mesh.getIndexData();
    const uint32_t m = indices.getNumIndices();
    uint32_t capacity = m;
    if (dynamicMesh)
    {
        dynamicMesh->maxIndices_ = std::max(dynamicMesh->maxIndices_, m);
        capacity = dynamicCapacity(dynamicMesh->maxIndices_, dynamicMesh->indexReservePercent_);
    }
    const bool wide = vertexCount > kIndexLimit16;
    const Gpu::Format format = wide ? Gpu::Format::Index32 : Gpu::Format::Index16;
    const uint32_t indexSize = wide ? 4 : 2;

    // A buffer is kept only when its size and its index width both still fit;
    // the window's shared quad buffer is never written into.
    if (indexBuffer_)
    {
        RenderSystemDX* renderSystem = RenderSystemDX::instance();
        RenderWndDX* window = renderSystem ? renderSystem->getRenderWnd() : nullptr;
        // Resetting the pointer gives up only this mesh's share of the quad buffer; the window
        // keeps its own.
        const bool shared = window && indexBuffer_ == window->ibQuad_;
        const Gpu::BufferDescription& desc = indexBuffer_->description();
        const bool fits = dynamicMesh ? desc.size >= m * indexSize : desc.size == m * indexSize;
        if (shared || !fits || desc.format != format)
            indexBuffer_.reset();
    }
    Gpu::Device* gpu = device();
    if (!indexBuffer_)
    {
        if (capacity * indexSize == 0 || !gpu)
            return;
        const uint32_t usage = Gpu::Usage::WriteOnly | (dynamicMesh ? Gpu::Usage::Dynamic : 0);
        indexBuffer_ = gpu->createIndexBuffer(capacity * indexSize, usage, format,
                                              dynamicMesh ? Gpu::Pool::Default : Gpu::Pool::Managed);
        if (!indexBuffer_)
            return;
    }

    void* data = nullptr;
    if (!Gpu::succeeded(indexBuffer_->lock(0, 0, &data, Gpu::Lock::None)) || !data)
    {
        indexBuffer_.reset();
        return;
    }
    if (indexBuffer_->description().format == Gpu::Format::Index32)
    {
        std::memcpy(data, indices.getIndices(), size_t(m) * 4);
    }
    else
    {
        // Narrowing loses nothing as long as the indices stay below the vertex count, which is at
        // most 65535 on this path.
        auto* out = static_cast<uint16_t*>(data);
        for (uint32_t i = 0; i < m; ++i)
            out[i] = static_cast<uint16_t>(indices.getIndices()[i]);
    }
    if (!Gpu::succeeded(indexBuffer_->unlock()))
        indexBuffer_.reset();
}

void PlatformMeshDX::renderImpl(Mesh& mesh)
{
    if (deviceLost_)
        return;
    const Gpu::PrimitiveType type = devicePrimitive(mesh.getPrimitiveType());
    // Buffers change only on this (the main) thread, so drawing reads them as they are.
    const bool shared = isInSharedVertexBuffer();
    const std::shared_ptr<Gpu::VertexBuffer>& vertices = shared ? blockPool_->buffer() : vertexBuffer_;
    Gpu::Device* gpu = device();
    if (!vertices || !gpu)
        return;
    // In a pooled buffer the mesh's vertices start somewhere in the middle. The indexed draw adds
    // this as base vertex: with a first vertex of 12, index 2 reads vertex 14.
    const uint32_t firstVertex = shared ? blockPool_->firstVertex(block_) : 0;
    std::shared_lock meshLock(mesh.getVertexMutex());
    gpu->setFvf(vertexFormat_);
    gpu->setStreamSource(vertices, 0, vertexSize_);
    const uint32_t primitives = mesh.getNumPolygons();
    if (primitives == 0)
        return;
    if (indexBuffer_)
    {
        gpu->setIndices(indexBuffer_);
        const uint32_t vertexCount = mesh.getVertexData().getNumVertices();
        if (vertexCount != 0)
            gpu->drawIndexedPrimitive(type, int32_t(firstVertex), 0, vertexCount, 0, primitives);
    }
    else
    {
        gpu->drawPrimitive(type, firstVertex, primitives);
    }
}

// Direct3D 9 cannot reset a device while default pool buffers exist. The flag goes up first, so
// that updates arriving before afterDeviceReset return early instead of creating new ones.
void PlatformMeshDX::beforeDeviceReset()
{
    deviceLost_ = true;
    {
        std::lock_guard lock(vertexBufferMutex_);
        vertexBuffer_.reset();
        releaseBlock();
    }
    std::lock_guard lock(indexBufferMutex_);
    indexBuffer_.reset();
}

void PlatformMeshDX::afterDeviceReset()
{
    deviceLost_ = false;
    if (!lastSource_)
        return;
    RenderSystemDX* renderSystem = RenderSystemDX::instance();
    // Uploading is reserved for the main thread; on another thread the mesh is marked as pending
    // and queued with the render system.
    if (renderSystem && renderSystem->canResourcesBeUploaded())
    {
        updateVertexBufferImpl(*lastSource_);
        updateIndexBufferImpl(*lastSource_);
        return;
    }
    setPendingVertexSource(lastSource_);
    setPendingIndexSource(lastSource_);
    if (renderSystem)
        renderSystem->addDeferredResource(this);
}
