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
    // Leaves the render system's list if it is still there. Too late for one
    // destroyed off the main thread: a finalisation running meanwhile would
    // call into its derived part, already gone.
    virtual ~DeferredResource();

    // Performs the queued creation or upload (main thread).
    virtual void finalize() = 0;

    // Takes it off the render system's list, after the finalisation running
    // on the main thread, if any. Whatever may be destroyed on another thread
    // calls it first thing in its most derived destructor (or its owner does,
    // before it deletes it), while all of it is still there.
    void leaveDeferredList();

    Hook deferredHook_;
};
