#pragma once

#include "engine/internals/logger/logger.h"

#include <boost/intrusive/list.hpp>

#include <algorithm>
#include <cstdint>

template <class T>
class Callback;

// One link between one observer and one subject's list, owned by the subject.
// A managed link also owns the observer: the observer is deleted when its last
// managed link goes.
template <class C>
class CallbackShell
{
public:
    using Class = C;
    using Hook = boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

    CallbackShell(Class& callback, bool managed) : callback_(&callback), managed_(managed)
    {
        using uint64 = std::uint64_t;
        // The subject calls the observer through its interface pointer, found
        // from the Callback part by a static cast: both must be one address.
        ORB_CHECK(reinterpret_cast<uint64>(static_cast<typename Class::Type*>(&callback)) ==
                  reinterpret_cast<uint64>(dynamic_cast<typename Class::Type*>(&callback)));
        if (managed_)
            ++callback.managedRefs_;
        callback.shells_.push_back(*this);
    }

    ~CallbackShell()
    {
        if (managed_ && callback_)
        {
            Class& callback = *callback_;
            ORB_CHECK(callback.managedRefs_ > 0);
            if (--callback.managedRefs_ == 0)
                delete &callback; // its disconnectAll clears callback_ and unhooks this shell
        }
        // Both hooks unlink themselves.
    }

    CallbackShell(const CallbackShell&) = delete;
    CallbackShell& operator=(const CallbackShell&) = delete;

    Hook subjectNode_;
    Hook observerNode_;
    Class* callback_;
    bool managed_;
};

template <class Shell>
using CallbackShellSubjectList =
    boost::intrusive::list<Shell, boost::intrusive::member_hook<Shell, typename Shell::Hook, &Shell::subjectNode_>,
                           boost::intrusive::constant_time_size<false>>;

template <class Shell>
using CallbackShellObserverList =
    boost::intrusive::list<Shell, boost::intrusive::member_hook<Shell, typename Shell::Hook, &Shell::observerNode_>,
                           boost::intrusive::constant_time_size<false>>;

// The observer half: the interface T derives Callback<T>. On destruction an
// observer unlinks itself from every subject; the subjects drop the dead links
// at their next walk.
template <class T>
class Callback
{
public:
    using Type = T;
    using Shell = CallbackShell<Callback<T>>;

    Callback() = default;
    // A copy is a new observer with no links of its own.
    Callback(const Callback&) {}
    Callback& operator=(const Callback&) { return *this; }

    virtual ~Callback() { disconnectAll(); }

    void disconnectAll()
    {
        shells_.clear_and_dispose([](Shell* shell) { shell->callback_ = nullptr; });
        managedRefs_ = 0;
    }

private:
    friend Shell;

    int managedRefs_ = 0;
    CallbackShellObserverList<Shell> shells_;
};

struct CallbackSystemDefaultTag
{
};

// The subject half: a list of observers of the interface T. Tag tells apart
// several lists of the same T in one class. Observers may be added while the
// list is walked (they are called in the same walk) and may be destroyed
// meanwhile. An observer may also destroy the subject itself: every walk on it
// stops after that call, and the links it held (with the observers they own)
// go when the outermost walk ends.
template <class T, class Tag = CallbackSystemDefaultTag>
class CallbackSystem
{
public:
    using Shell = CallbackShell<Callback<T>>;

    CallbackSystem() = default;
    CallbackSystem(const CallbackSystem&) = delete;
    CallbackSystem& operator=(const CallbackSystem&) = delete;

    ~CallbackSystem()
    {
        if (!walk_)
        {
            shells_.clear_and_dispose([](Shell* shell) { delete shell; });
            return;
        }
        Walk* outermost = walk_;
        for (Walk* walk = walk_; walk; walk = walk->outer)
        {
            walk->subjectDestroyed = true;
            outermost = walk;
        }
        outermost->orphans.splice(outermost->orphans.end(), shells_);
    }

    void addCallback(T& observer, bool managed = false)
    {
        shells_.push_back(*new Shell(static_cast<Callback<T>&>(observer), managed));
    }

    void add(T& observer, bool managed = false) { addCallback(observer, managed); }

    // Whether some observer is still linked and alive.
    bool hasCallbacks() const
    {
        return std::any_of(shells_.begin(), shells_.end(), [](const Shell& shell) { return shell.callback_; });
    }

    // Calls (observer.*method)(args...) on every live observer in the order
    // they were added. Only the outermost walk frees dead links, so a walk
    // started from inside a callback never pulls a link from under another.
    template <class Method, class... Args>
    void processCallbacks(Method method, Args&&... args)
    {
        Walk walk(*this);
        for (auto it = shells_.begin(); it != shells_.end();)
        {
            Shell& shell = *it;
            if (shell.callback_)
            {
                (static_cast<T*>(shell.callback_)->*method)(args...);
                if (walk.subjectDestroyed)
                    return;
                ++it;
            }
            else if (walk.isOutermost())
                it = shells_.erase_and_dispose(it, [](Shell* dead) { delete dead; });
            else
                ++it;
        }
    }

private:
    using ShellList = CallbackShellSubjectList<Shell>;

    // One running walk, on the stack of processCallbacks; walks nest.
    struct Walk
    {
        explicit Walk(CallbackSystem& subject) : subject(subject), outer(subject.walk_) { subject.walk_ = this; }
        ~Walk()
        {
            if (!subjectDestroyed)
                subject.walk_ = outer;
            orphans.clear_and_dispose([](Shell* shell) { delete shell; });
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        bool isOutermost() const { return outer == nullptr; }

        CallbackSystem& subject;
        Walk* outer;
        bool subjectDestroyed = false;
        // The links of a subject destroyed during this walk.
        ShellList orphans;
    };

    ShellList shells_;
    Walk* walk_ = nullptr;
};
