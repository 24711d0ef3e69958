#pragma once

#include <boost/intrusive/list_hook.hpp>

// A platform resource whose creation or upload was asked for on a thread that
// may not touch the device; the render system finalises it on the main
// thread before the next frame draws. The render system's list only links
// it: it never owns it.
class DeferredResource
{
public:
    using Hook = boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::safe_link>>;

    DeferredResource() = default;
    DeferredResource(const DeferredResource&) = delete;
    DeferredResource& operator=(const DeferredResource&) = delete;
    // Leaves the render system's list. Must not run on another thread while
    // the main thread finalises the list.
    virtual ~DeferredResource();

    // Performs the queued creation or upload (main thread).
    virtual void finalize() = 0;

    Hook deferredHook_;
};
