#pragma once

#include <boost/intrusive/list_hook.hpp>
#include <boost/intrusive_ptr.hpp>

namespace Rs
{
class Resource;

// A user's handle on a resource: holds a reference to it and hears when its
// content is replaced. Handles may be bound and released on any thread (files
// read on loader threads make handles of their own, and views built there are
// torn down there); they are told on the main thread. A release on another
// thread waits for the handle's notification to end, so a derived handle
// releases first thing in its destructor, before its own parts go.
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

    boost::intrusive::list_member_hook<> instanceHook_;

private:
    boost::intrusive_ptr<Resource> resource_;
};
}
