#pragma once

#include "fini/byte_queue.h"
#include "fini/castable.h"
#include "fini/event.h"
#include "fini/layout.h"
#include "fini/state_base.h"

#include <boost/noncopyable.hpp>

#include <cstddef>
#include <memory>
#include <optional>

namespace Fini
{
class RegionDesc;
class StateDesc;

// Tag of the family of transition-parameter keepers.
struct ParameterKeeper;

// A hierarchical state machine over the tree of descriptors below a top state.
// All its states live in one block allocated up front: every state class has a
// fixed slot there, and the children of one region share one area, so entering
// and leaving states never allocates.
//
// Block: the owner pointer, the state area, the parameter area and, with a
// queue capacity, the areas of the two post queues; each part starts on an
// alignment unit.
class Fsm : private boost::noncopyable
{
public:
    // Holds a copy of a state's Parameters in the parameter area.
    template <class P>
    class ParameterKeeperTyped : public CastableTyped<ParameterKeeper, ParameterKeeperTyped<P>>
    {
    public:
        explicit ParameterKeeperTyped(const P& parameters) : parameters_(parameters) {}
        const P& getParameters() const { return parameters_; }

    private:
        P parameters_;
    };

    using ParameterQueue = ByteQueue<Castable<ParameterKeeper>>;

    // The room one record of a Parameters structure of the given size takes.
    static constexpr std::size_t parameterRecordSize(std::size_t paramsSize)
    {
        return ParameterQueue::recordSize(Layout::alignUp(sizeof(Castable<ParameterKeeper>)) +
                                          Layout::alignUp(paramsSize));
    }

    // Without a capacity both post queues grow as needed; with one, each holds
    // that many bytes and refuses what does not fit.
    explicit Fsm(const StateDesc* root, std::optional<unsigned> queueCapacity = std::nullopt);
    virtual ~Fsm();

    // Enters the top state and every default child below it, then handles the
    // events posted meanwhile.
    void start();
    // Leaves every state, children before parents; events still queued stay.
    void stop();

    // Dispatches the event from the top state; the outermost call then handles
    // the posted events batch by batch.
    void processEvent(const Event& event);

    template <class E>
    void postEvent(const E& event);
    ByteQueue<Event>& getPostQueue() { return postToggle_ ? queueB_ : queueA_; }

    // Leaves from and enters target through their least common ancestor, which
    // it returns; null, with nothing changed, when target cannot be reached.
    const StateDesc* transit(StateBase& from, const StateDesc* target);

    // Values for the states entered by the next transition (or start); readable
    // until it ends, the first record of a type winning.
    template <class P>
    void setParameters(const P& parameters);
    template <class P>
    const P* getParameters() const;

    StateBase* findActiveState(const StateDesc* desc) const;

    // The parameter area that one record for every state a transition can
    // enter needs.
    static unsigned calcParametersSize(const StateDesc* desc);
    static const StateDesc* findCommonAncestor(const StateDesc* source, const StateDesc* target);

private:
    std::byte* blockBytes() const { return reinterpret_cast<std::byte*>(block_.get()); }
    std::byte* slotOf(const StateDesc* desc) const;
    // The slot of the region's active child.
    std::byte* slotOf(const RegionDesc& region) const;
    std::optional<std::span<std::byte>> queueArea(std::optional<unsigned> capacity, unsigned n) const;
    StateBase* topState() const;

    void enterStates(const StateDesc* desc, const StateDesc* target, std::optional<unsigned> region);
    void enterRegion(const RegionDesc& region, const StateDesc* target);
    void exitStates(StateBase& state, std::optional<unsigned> region);
    void exitRegion(StateBase& state, unsigned index);
    void destroyState(StateBase& state, std::byte* slot);
    void processPostedEvents();

    static void checkEventQueued(bool eventQueued);
    static void checkParametersStored(bool parametersStored);

    const StateDesc* rootDesc_;
    const std::size_t stateAreaSize_;
    const std::size_t parameterAreaSize_;
    const std::size_t queueAreaSize_;
    std::unique_ptr<Layout::Unit[]> block_;
    std::byte* const stateArea_;
    bool started_ = false;
    bool inTransition_ = true;
    const RegionDesc* currentRegion_ = nullptr;
    int nesting_ = 0;
    ParameterQueue params_;
    ByteQueue<Event> queueA_;
    ByteQueue<Event> queueB_;
    int postToggle_ = 0;
};

template <class E>
void Fsm::postEvent(const E& event)
{
    checkEventQueued(getPostQueue().push(event));
}

template <class P>
void Fsm::setParameters(const P& parameters)
{
    static_assert(ParameterQueue::recordSize(sizeof(ParameterKeeperTyped<P>)) <= parameterRecordSize(sizeof(P)));
    checkParametersStored(params_.push(ParameterKeeperTyped<P>(parameters)));
}

template <class P>
const P* Fsm::getParameters() const
{
    for (ParameterQueue::Reader record(params_); !record.atEnd(); record.next())
        if (record.object().getCastId() == ParameterKeeperTyped<P>::castId())
            return &static_cast<const ParameterKeeperTyped<P>&>(record.object()).getParameters();
    return nullptr;
}

template <class E>
void StateBase::postEvent(const E& event)
{
    getFsm().postEvent(event);
}
}
