#pragma once

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include <boost/noncopyable.hpp>

#include <string>

class SceneNode;

namespace Gamecore::Sections
{
class ExploreObject;
class ExploreObjectState;
}

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
// The animated change of an explore object from one state to another. The
// object starts it in gotoState, updates it every frame and shows the new
// state's view once it reports itself finished; a forced change interrupts
// it. The object's transfer table and its running slot share one instance.
class Transfer : public virtual IntrusivePtrBase, private boost::noncopyable
{
public:
    ~Transfer() override = default;

    // Builds and releases what the transfer shows, with the object's view.
    virtual void initView(SceneNode& /*parent*/) {}
    virtual void deinitView() {}
    virtual void doStart(ExploreObject& object, const std::string& from, const std::string& to) = 0;
    // Stops at once and restores what the transfer changed.
    virtual void doInterrupt() = 0;

    // Checks "started_ && !finished_", then doUpdate.
    void update(float dt);
    // Checks "started_ || !finished_".
    bool isFinished() const;
    bool isStarted() const { return started_; }
    // Set by the object around a run.
    void setStarted(bool started) { started_ = started; }
    void setFinished(bool finished) { finished_ = finished; }

protected:
    virtual void doUpdate(float dt) = 0;
    // Checks "started_ && !finished_"; each kind calls it when it is done.
    void onFinish();
    // The from (or to) view: the root of the object's state of that name
    // (check "state").
    static SceneNode* getStateRoot(ExploreObject& object, const std::string& stateName);
    static ExploreObjectState* getState(ExploreObject& object, const std::string& stateName);

private:
    bool started_ = false;
    bool finished_ = false;
};
}
