#pragma once

#include "logger/logger.h"

#include <boost/intrusive/list.hpp>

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
        ORB_CHECK(reinterpret_cast<uint64>(static_cast<typename Class::Type*>(&callback)) == reinterpret_cast<uint64>(dynamic_cast<typename Class::Type*>(&callback)));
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
using CallbackShellSubjectList = boost::intrusive::list<
    Shell, boost::intrusive::member_hook<Shell, typename Shell::Hook, &Shell::subjectNode_>,
    boost::intrusive::constant_time_size<false>>;

template <class Shell>
using CallbackShellObserverList = boost::intrusive::list<
    Shell, boost::intrusive::member_hook<Shell, typename Shell::Hook, &Shell::observerNode_>,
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
// meanwhile; the subject itself must not be destroyed during a walk.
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
        ORB_CHECK(!processing_);
        shells_.clear_and_dispose([](Shell* shell) { delete shell; });
    }

    void addCallback(T& observer, bool managed = false)
    {
        shells_.push_back(*new Shell(static_cast<Callback<T>&>(observer), managed));
    }

    void add(T& observer, bool managed = false) { addCallback(observer, managed); }

    // Calls (observer.*method)(args...) on every live observer in the order
    // they were added. Only the outermost walk frees dead links, so a walk
    // started from inside a callback never pulls a link from under another.
    template <class Method, class... Args>
    void processCallbacks(Method method, Args&&... args)
    {
        const bool outermost = !processing_;
        processing_ = true;
        struct Restore
        {
            bool& processing;
            bool outermost;
            ~Restore()
            {
                if (outermost)
                    processing = false;
            }
        } restore{processing_, outermost};

        for (auto it = shells_.begin(); it != shells_.end();)
        {
            Shell& shell = *it;
            if (shell.callback_)
            {
                (static_cast<T*>(shell.callback_)->*method)(args...);
                ++it;
            }
            else if (outermost)
                it = shells_.erase_and_dispose(it, [](Shell* dead) { delete dead; });
            else
                ++it;
        }
    }

private:
    CallbackShellSubjectList<Shell> shells_;
    bool processing_ = false;
};
