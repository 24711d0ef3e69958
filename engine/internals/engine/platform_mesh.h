#pragma once

#include "engine/internals/engine/deferred_resource.h"

#include <atomic>

class Mesh;
class PlatformMeshDX;

// The device side of a mesh. Uploads requested off the main thread wait here
// as pending sources until the render system's deferred pass finalises them.
class PlatformMesh : public DeferredResource
{
public:
    virtual void renderImpl(Mesh& mesh) = 0;
    virtual void updateVertexBufferImpl(Mesh& mesh) = 0;
    virtual void updateIndexBufferImpl(Mesh& mesh) = 0;
    // This, when the device copy is one quad in shared vertex storage drawn
    // with the window's quad indices; null otherwise. Main thread.
    virtual const PlatformMeshDX* asSharedQuad() const { return nullptr; }

    void setPendingVertexSource(Mesh* mesh) { pendingVertexSource_.store(mesh); }
    void setPendingIndexSource(Mesh* mesh) { pendingIndexSource_.store(mesh); }
    bool hasPendingUploads() const { return pendingVertexSource_.load() || pendingIndexSource_.load(); }

    // Runs the uploads queued by other threads; main thread only.
    void finalize() override;

private:
    // Written by any thread before queueing, read by the main thread.
    std::atomic<Mesh*> pendingVertexSource_ = nullptr;
    std::atomic<Mesh*> pendingIndexSource_ = nullptr;
};
