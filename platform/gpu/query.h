#pragma once

#include "platform/gpu/gpu_types.h"

#include <memory>

namespace Platform::Gpu
{
class DeviceShared;

// A query that answers once the device has finished everything issued before
// its end: the frame synchronisation of the render window.
class Query
{
public:
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void issueBegin();
    void issueEnd();
    // Blocks, without spinning, until the commands before issueEnd are done;
    // pushes them to the device first.
    Result wait();

    explicit Query(std::shared_ptr<DeviceShared> shared);

private:
    std::shared_ptr<DeviceShared> shared_;
    void* fence_ = nullptr;
};
}
