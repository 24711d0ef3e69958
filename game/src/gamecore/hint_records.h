#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace Gamecore
{
// What a hint giver keeps for each hint in flight, under the id its effect
// hands back on arrival. An id arriving after it was forgotten finds nothing.
template <class Record>
class HintRecords
{
public:
    // Never one given before (until the count wraps after 2^32 hints).
    std::int32_t newId() { return std::int32_t(nextId_++); }

    // Replaces what the id held.
    void keep(std::int32_t id, Record record) { records_.insert_or_assign(id, std::move(record)); }

    Record* find(std::int32_t id)
    {
        const auto found = records_.find(id);
        return found == records_.end() ? nullptr : &found->second;
    }
    const Record* find(std::int32_t id) const
    {
        const auto found = records_.find(id);
        return found == records_.end() ? nullptr : &found->second;
    }

    void forget(std::int32_t id) { records_.erase(id); }

private:
    std::uint32_t nextId_ = 0;
    std::map<std::int32_t, Record> records_;
};
}
