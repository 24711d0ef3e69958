/*
 * Saves and loads vectors, maps, sets and optional values through one archive interface, with the
 * archive telling the direction. The container functions do their work inside serializeNested,
 * where the count goes through saveCount or loadCount before the elements, so both branches must
 * keep the same order. Vectors of fixed-size numbers are handed over as one run, other elements
 * one by one through operator%. Loading empties the container before it reads the count, so a
 * refused count leaves it empty. An optional value is not nested: its flag and value go straight
 * into the archive given.
 */
#pragma once

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/dummy_serializable.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_utils.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

// Containers go as one nested object: the element count as a signed 32-bit
// integer, then the elements in order (a map's entries as key, value).
namespace SerializeContainers
{
// A stored count must fit in what is left of the archive; a larger one is
// damage and is refused before anything is allocated for it.
inline std::int32_t loadCount(SerializeArchive& arc)
{
    std::int32_t count = 0;
    arc % count;
    // The bound assumes at least one archive value per element: with 5 values left, a count of 6
    // is refused. For a map, whose entries take two values each, it is only a rough upper limit.
    // Zero and negative counts are returned as they are, and the callers then read no elements.
    if (count > 0 && static_cast<std::uint64_t>(count) > arc.maxValuesLeft())
    {
        ORB_LOG_ERROR("Serialize: %d elements stored, but the data can hold at most %llu", count,
                      static_cast<unsigned long long>(arc.maxValuesLeft()));
        throw SerializeUtils::Exception();
    }
    return count;
}

inline void saveCount(SerializeArchive& arc, std::size_t size)
{
    // checkedLength throws above 2147483647, so the cast can't make the count negative.
    auto count = static_cast<std::int32_t>(SerializeUtils::checkedLength(size));
    arc % count;
}

// A type whose values a container passes to the archive as one run.
template <class T>
concept RunValue = requires
{
    SerializeUtils::TagOf<T>::value;
};

// Passes the values as one run, stored as one operator% call each stores them.
template <RunValue T>
void serializeValues(SerializeArchive& arc, std::span<T> values, std::size_t& done)
{
    // The run carries a bare pointer, a count and a value size, so the lambda is what gives the
    // archive the real type back: it passes one value through the matching operator%.
    const SerializeArchive::ValueRun run{values.data(), values.size(), sizeof(T), SerializeUtils::TagOf<T>::value,
                                         [](SerializeArchive& a, void* value) { a % *static_cast<T*>(value); }};
    arc.serializeRun(run, done);
}
}

template <class T, class Allocator>
void serializePlainContainer(SerializeArchive& arc, std::vector<T, Allocator>& container)
{
    using namespace SerializeContainers;
    if (arc.isSaving())
    {
        serializeNested(arc, container, [](SerializeArchive& a, std::vector<T, Allocator>& elements) {
            saveCount(a, elements.size());
            if constexpr (RunValue<T>)
            {
                // Nothing needs done after saving; only the loading branch uses it, to recover
                // from a failure.
                std::size_t done = 0;
                serializeValues(a, std::span<T>(elements), done);
            }
            else
            {
                for (T& element : elements)
                    a % element;
            }
        });
    }
    else if (arc.isLoading())
    {
        serializeNested(arc, container, [](SerializeArchive& a, std::vector<T, Allocator>& elements) {
            elements.clear();
            const std::int32_t count = loadCount(a);
            if constexpr (RunValue<T>)
            {
                // Besides the empty case this keeps a negative count away from resize, where it
                // would turn into a huge unsigned size.
                if (count < 1)
                    return;
                // The run is read straight into the vector's storage, so the elements must exist
                // first; reserve would not be enough.
                elements.resize(count);
                // Passed by reference, so that after an exception it still tells how many values
                // arrived.
                std::size_t done = 0;
                try
                {
                    serializeValues(a, std::span<T>(elements), done);
                }
                catch (...)
                {
                    // The values read before stay, as when read one by one.
                    elements.resize(done);
                    throw;
                }
            }
            else
            {
                // A negative count would become a huge size in reserve, as it would in resize.
                if (count >= 1)
                    elements.reserve(count);
                for (std::int32_t i = 0; i < count; ++i)
                {
                    // Read into a value of its own first, so an element that fails halfway does
                    // not enter the vector. T must be default constructible.
                    T element{};
                    a % element;
                    elements.push_back(std::move(element));
                }
            }
        });
    }
    else
    {
        ORB_NOENTRY();
    }
}

template <class Key, class Value, class Compare, class Allocator>
void serializeMapContainer(SerializeArchive& arc, std::map<Key, Value, Compare, Allocator>& container)
{
    using namespace SerializeContainers;
    using Map = std::map<Key, Value, Compare, Allocator>;
    if (arc.isSaving())
    {
        serializeNested(arc, container, [](SerializeArchive& a, Map& entries) {
            saveCount(a, entries.size());
            for (auto& [key, value] : entries)
            {
                // operator% takes a non-const reference in both directions, but a map's key is
                // const, so a copy is passed. The mapped value can go directly.
                Key storedKey = key;
                a % storedKey % value;
            }
        });
    }
    else if (arc.isLoading())
    {
        serializeNested(arc, container, [](SerializeArchive& a, Map& entries) {
            entries.clear();
            const std::int32_t count = loadCount(a);
            for (std::int32_t i = 0; i < count; ++i)
            {
                Key key{};
                Value value{};
                a % key % value;
                // A repeated key keeps its first value: the keys 1, 1, 2 are all read but leave
                // two entries, so the map can end up smaller than count.
                entries.emplace(std::move(key), std::move(value));
            }
        });
    }
    else
    {
        ORB_NOENTRY();
    }
}

template <class T, class Compare, class Allocator>
void serializeSetContainer(SerializeArchive& arc, std::set<T, Compare, Allocator>& container)
{
    using namespace SerializeContainers;
    using Set = std::set<T, Compare, Allocator>;
    if (arc.isSaving())
    {
        serializeNested(arc, container, [](SerializeArchive& a, Set& elements) {
            saveCount(a, elements.size());
            for (const T& element : elements)
            {
                // Set elements are const, so here too a copy goes to the archive.
                T stored = element;
                a % stored;
            }
        });
    }
    else if (arc.isLoading())
    {
        serializeNested(arc, container, [](SerializeArchive& a, Set& elements) {
            elements.clear();
            const std::int32_t count = loadCount(a);
            for (std::int32_t i = 0; i < count; ++i)
            {
                T element{};
                a % element;
                // Equal elements collapse into one: 4, 4, 7 leaves 4 and 7.
                elements.insert(std::move(element));
            }
        });
    }
    else
    {
        ORB_NOENTRY();
    }
}

// An optional value goes as a boolean "present", then the value when present,
// passed to the archive by serializeValue(arc, value).
template <class T, class SerializeValue>
void serializeOptional(SerializeArchive& arc, std::optional<T>& value, SerializeValue serializeValue)
{
    // When saving, this is the flag that gets stored; when loading, the next line overwrites it
    // with the stored flag, so the test at the end serves both directions.
    bool present = value.has_value();
    arc % present;
    if (arc.isLoading())
    {
        if (!present)
        {
            value.reset();
            return;
        }
        // A value already there is loaded into rather than replaced, so parts of it that
        // serializeValue does not touch keep their state. T needs a default constructor for the
        // empty case.
        if (!value)
            value.emplace();
    }
    if (present)
        serializeValue(arc, *value);
}

template <class T>
void serializeOptional(SerializeArchive& arc, std::optional<T>& value)
{
    serializeOptional(arc, value, [](SerializeArchive& a, T& element) { a % element; });
}
