#pragma once

#include "fini/byte_queue.h"
#include "fini/event.h"
#include "fini/result.h"
#include "fini/state_desc.h"

#include <boost/noncopyable.hpp>

#include <cstddef>
#include <new>
#include <span>

namespace Fini
{
class Fsm;

// The common part of every state object. A state lives in its slot of the
// machine's block from being entered to being left; it is bound to its slot
// before any of its constructors run, so every constructor of the state,
// shared-behaviour bases included, can reach the machine and the enclosing
// states.
//
// The member templates that post events are defined in fini/fsm.h.
class StateBase : private boost::noncopyable
{
public:
    // Posts its event when the state it is attached to is destroyed.
    class EventPoster
    {
    public:
        virtual ~EventPoster() = default;
        virtual void post(StateBase& state) const = 0;
    };

    template <class E>
    class EventPosterTyped;

    virtual ~StateBase();

    // Binds the state to its descriptor and to the slot in front of object.
    // Does nothing when the state is already bound.
    void init(const StateDesc* desc, void* object);

    const StateDesc* getDescriptor() const { return desc_; }
    StateBase* getParent() const { return parent_; }
    Fsm& getFsm() const;

    // The nearest enclosing state of descriptor d, or null.
    StateBase* findAncestor(const StateDesc* d) const;
    // The enclosing state of class T, which must be active.
    template <class T>
    T& ancestor() const;

    // Dispatches the event here: to the active children the rule chooses,
    // then, when none of them handled it, to this state's own reactions.
    Result dispatch(const Event& event);

    // Leaves this state for target through their least common ancestor. Once
    // it returns, this state may be destroyed: the calling reaction must only
    // return the result.
    Result transit(const StateDesc* target);
    template <class T>
    Result transit()
    {
        return transit(&T::getStateDescriptor());
    }

    template <class E>
    void postEvent(const E& event);
    template <class E>
    void postEventOnExit(const E& event);

    // The first word of the slot of every active state holds the distance from
    // the slot to the state's StateBase part; an empty slot holds 0.
    static StateBase* inSlot(std::byte* slot);

    // While it lives, the next StateBase constructed on this thread binds
    // itself to desc and slot; descriptors build their states under one.
    class Binding
    {
    public:
        Binding(const StateDesc* desc, std::byte* slot);
        ~Binding();
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;
    };

protected:
    StateBase();

private:
    // Overridden by every shared-behaviour class and state template: a state
    // deriving a shared-behaviour class beside its template, rather than
    // through it, has no unique final overrider and does not compile instead
    // of silently losing that class's reactions and rules.
    virtual void sharedBasesComeThroughTheirTemplates() {}

    // Kept out of dispatch, whose every call would otherwise pay for it.
    [[gnu::cold, gnu::noinline]] static void reportMissingRegion();
    Result dispatchToChildren(const Event& event);
    // Dispatches to the state in the slot, when there is one, and notes
    // whether it handled the event. True when its transition ends this
    // state's dispatch; ending is then the result to return.
    static bool dispatchToSlot(std::byte* slot, const StateDesc* desc, const Event& event, bool& childHandled,
                               Result& ending);
    // This state's own reactions.
    Result reactHere(const Event& event);

    StateBase* parent_ = nullptr;
    const StateDesc* desc_ = nullptr;
    std::byte* slot_ = nullptr;
    // The descriptor's tables that dispatching reads, kept here so that it
    // reaches the children and the reactions without the descriptor. Both are
    // final once the machine is built: registration is over and the layout known.
    std::span<const unsigned> regionAreas_;
    std::span<const StateDesc::TypeEntry> types_;
    ByteQueue<EventPoster> posters_;
};

template <class E>
class StateBase::EventPosterTyped : public StateBase::EventPoster
{
public:
    explicit EventPosterTyped(const E& event) : event_(event) {}
    void post(StateBase& state) const override { state.postEvent(event_); }

private:
    E event_;
};

template <class T>
T& StateBase::ancestor() const
{
    const StateBase* state = findAncestor(&T::getStateDescriptor());
    return *std::launder(reinterpret_cast<T*>(state->slot_ + Layout::kWordSize));
}

template <class E>
void StateBase::postEventOnExit(const E& event)
{
    posters_.push(EventPosterTyped<E>(event));
}
}
