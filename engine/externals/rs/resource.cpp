#include "engine/externals/rs/resource.h"

#include "engine/externals/rs/resource_system.h"

#include <algorithm>

namespace Rs
{
Resource::Resource(ResourceMan& manager, const CrcString& name) : manager_(manager), name_(name) {}

Resource::~Resource()
{
    // Handles left behind are unlinked without being told.
    instances_.clear();
}

void Resource::notifyInstancesReloaded()
{
    if (tellInstances(false))
        ResourceSystem::instance().notifyWhenStepsEnd(*this);
}

bool Resource::notifyPutOffInstances()
{
    return tellInstances(true);
}

bool Resource::tellInstances(bool putOffOnly)
{
    bool putOff = false;
    // The lock is never held while a handle is told: a handle may release
    // itself or others, or bind new ones, from its notification.
    std::unique_lock lock(instancesMutex_);
    auto it = instances_.begin();
    while (it != instances_.end())
    {
        ResourceInst& inst = *it++;
        if (putOffOnly && !inst.reloadPutOff_)
            continue;
        if (inst.madeIn_.isRunning())
        {
            inst.reloadPutOff_ = true;
            putOff = true;
            continue;
        }
        inst.madeIn_ = LoaderStep();
        inst.reloadPutOff_ = false;
        nextToNotify_ = it == instances_.end() ? nullptr : &*it;
        beingNotified_ = &inst;
        notifyingThread_ = std::this_thread::get_id();
        lock.unlock();
        inst.onResourceReloaded();
        lock.lock();
        beingNotified_ = nullptr;
        notificationDone_.notify_all();
        it = nextToNotify_ != nullptr ? instances_.iterator_to(*nextToNotify_) : instances_.end();
    }
    nextToNotify_ = nullptr;
    return putOff;
}

void Resource::linkInstance(ResourceInst& inst, const LoaderStep& madeIn)
{
    std::lock_guard lock(instancesMutex_);
    inst.madeIn_ = madeIn;
    inst.reloadPutOff_ = false;
    instances_.push_back(inst);
}

void Resource::unlinkInstance(ResourceInst& inst)
{
    std::unique_lock lock(instancesMutex_);
    // A handle may release itself from its own notification; any other
    // thread waits for that notification to end.
    notificationDone_.wait(lock,
                           [&] { return beingNotified_ != &inst || notifyingThread_ == std::this_thread::get_id(); });
    if (!inst.instanceHook_.is_linked())
        return;
    auto it = instances_.erase(instances_.iterator_to(inst));
    if (nextToNotify_ == &inst)
        nextToNotify_ = it == instances_.end() ? nullptr : &*it;
}

void Resource::addDependencies(const std::vector<Resource*>& dependencies)
{
    std::lock_guard lock(dependenciesMutex_);
    // A reload requests the same resources again; keep each once.
    for (Resource* dependency : dependencies)
        if (std::find(dependencies_.begin(), dependencies_.end(), dependency) == dependencies_.end())
            dependencies_.push_back(dependency);
}

Resource* Resource::getDependency(std::size_t index) const
{
    std::lock_guard lock(dependenciesMutex_);
    return index < dependencies_.size() ? dependencies_[index] : nullptr;
}
}
