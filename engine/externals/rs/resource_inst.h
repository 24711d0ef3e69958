#pragma once

#include "engine/externals/rs/loader_step.h"

#include <boost/intrusive/list_hook.hpp>
#include <boost/intrusive_ptr.hpp>

namespace Rs
{
class Resource;

// A user's handle on a resource: holds a reference to it and hears when its
// content is replaced. Handles may be bound and released on any thread (files
// read on loader threads make handles of their own, and views built there are
// torn down there); they are told on the main thread. A handle made in a
// loader step is told only once that step has ended, so what the step builds
// never changes under it. A release on another thread waits for the handle's
// notification to end, so a derived handle releases first thing in its
// destructor, before its own parts go.
class ResourceInst
{
public:
    ResourceInst() = default;
    ResourceInst(const ResourceInst&) = delete;
    ResourceInst& operator=(const ResourceInst&) = delete;
    virtual ~ResourceInst();

    virtual void onResourceReloaded() = 0;

    // Releases any previous resource, then references this one and joins its
    // list of handles.
    void bind(Resource& resource);
    // Drops the reference and leaves the resource's list.
    void release();

    Resource* getResource() const { return resource_.get(); }
    // The loader step that made it is still running: the main thread leaves
    // it alone. Main thread only.
    bool isInLoaderStep() const { return madeIn_.isRunning(); }

    boost::intrusive::list_member_hook<> instanceHook_;

private:
    friend class Resource;

    boost::intrusive_ptr<Resource> resource_;
    // Under the resource's handle-list mutex.
    LoaderStep madeIn_;
    bool reloadPutOff_ = false;
};
}
