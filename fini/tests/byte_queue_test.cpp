/*
 * Exercises ByteQueue over memory supplied by the caller, where push returns false once a record
 * does not fit, and with storage that grows by itself. Item types of different size, alignment and
 * copy behaviour are pushed, and objectsOf reads them back through a Reader for comparison.
 * SelfAware and Fragile count their live objects in static members that outlast a test, so a test
 * using them has to end with a count of zero.
 */
#include "fini/byte_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Item
{
    // The virtual destructor also makes Item polymorphic, which the dynamic_cast in objectsOf
    // requires.
    virtual ~Item() = default;
};

using Queue = Fini::ByteQueue<Item>;
constexpr std::size_t kUnit = Fini::Layout::kAlignment;

struct Small : Item
{
    char bytes[4] = {};
};
struct Big : Item
{
    // With an 8-byte virtual table pointer the object has 80 bytes and its record 96, against 32
    // for a Small.
    char bytes[72] = {};
};
struct Aligned : Item
{
    // Asks for exactly one unit of alignment. 1.5 has an exact binary form, so the test may
    // compare it with plain equality.
    alignas(kUnit) long double value = 1.5L;
};

bool isAligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % kUnit == 0;
}

// Logs its name when destroyed.
struct Named : Item
{
    Named(char n, std::vector<char>& log) : name(n), destroyed(&log) {}
    // Copies share the log, and the declared copy constructor and destructor leave the type
    // without a move. A pushed temporary therefore logs its name as well as the stored copy.
    Named(const Named&) = default;
    ~Named() override { destroyed->push_back(name); }
    char name;
    std::vector<char>* destroyed;
};

// Knows its own address: a byte copy instead of a move would leave `self` stale.
struct SelfAware : Item
{
    static inline int live = 0;
    static inline int moves = 0;

    // Every constructor sets self to the new object's own address, so self differs from the
    // address only if the bytes were relocated without a constructor call.
    explicit SelfAware(std::string t) : self(this), text(std::move(t)) { ++live; }
    SelfAware(const SelfAware& other) : self(this), text(other.text) { ++live; }
    SelfAware(SelfAware&& other) noexcept : self(this), text(std::move(other.text))
    {
        ++live;
        ++moves;
    }
    ~SelfAware() override { --live; }

    SelfAware* self;
    std::string text;
};

// Has no move of its own, so growing copies it; a copy can be made to fail.
struct Fragile : Item
{
    static inline int live = 0;
    // A negative value never fails, 0 fails on the next copy, and 2 lets two copies succeed first.
    // It stays at 0 after a failure until a test resets it.
    static inline int copiesBeforeFailure = -1;

    explicit Fragile(int v) : value(v) { ++live; }
    Fragile(const Fragile& other) : value(other.value)
    {
        if (copiesBeforeFailure == 0)
            throw std::runtime_error("copy failed");
        if (copiesBeforeFailure > 0)
            --copiesBeforeFailure;
        // Counted only after the possible throw: an object whose constructor throws is never
        // destroyed, so counting earlier would leave live one too high.
        ++live;
    }
    ~Fragile() override { --live; }

    int value;
};

// Records of another type come out as null instead of being left out, so an index here equals the
// record's position. The pointers lead into the queue's storage and go stale when it grows or is
// cleared.
template <class T>
std::vector<const T*> objectsOf(const Queue& queue)
{
    std::vector<const T*> objects;
    for (Queue::Reader reader(queue); !reader.atEnd(); reader.next())
        objects.push_back(dynamic_cast<const T*>(&reader.object()));
    return objects;
}

TEST(ByteQueue, RecordsTakeAHeaderUnitAndTheObjectPaddedToUnits)
{
    // On this target the unit is 16 bytes: a 12-byte object takes 32, a 76-byte one 96.
    static_assert(kUnit == 16);
    EXPECT_EQ(Queue::recordSize(12), 32u);
    EXPECT_EQ(Queue::recordSize(76), 96u);
    // Sixteen bytes fill a unit exactly and get no padding, so the total is 16 for the header plus
    // 16.
    EXPECT_EQ(Queue::recordSize(16), 32u);
}

TEST(ByteQueue, ExternalQueueRefusesWhatDoesNotFit)
{
    const std::size_t record = Queue::recordSize(sizeof(Small));
    struct Case
    {
        std::size_t capacity;
        std::size_t accepted;
    };
    // With a record of 32 bytes, 31 bytes hold none and 79 hold two, the last 15 staying unused.
    const Case cases[] = {{record, 1}, {record - 1, 0}, {2 * record, 2}, {2 * record + kUnit - 1, 2}, {0, 0}};
    for (const Case& c : cases)
    {
        alignas(kUnit) std::byte memory[4 * sizeof(Small) * kUnit];
        Queue queue(std::span(memory, c.capacity));
        std::size_t accepted = 0;
        // Ends only because push refuses. The checks below also require that the refused push left
        // the used size and the records unchanged.
        while (queue.push(Small()))
            ++accepted;
        EXPECT_EQ(accepted, c.accepted) << "capacity " << c.capacity;
        EXPECT_EQ(queue.usedBytes(), accepted * record) << "capacity " << c.capacity;
        EXPECT_EQ(objectsOf<Small>(queue).size(), accepted) << "capacity " << c.capacity;
    }
}

TEST(ByteQueue, RecordsLieBackToBackFromTheFirstByte)
{
    alignas(kUnit) std::byte memory[512];
    Queue queue(std::span(memory, sizeof(memory)));
    ASSERT_TRUE(queue.push(Small()));
    ASSERT_TRUE(queue.push(Big()));

    const std::vector<const Item*> objects = objectsOf<Item>(queue);
    ASSERT_EQ(objects.size(), 2u);
    // The memory starts on a unit boundary, so nothing is skipped before the first header.
    EXPECT_EQ(reinterpret_cast<const std::byte*>(objects[0]), memory + Queue::kHeaderSize);
    // Both headers have the same size, so the distance between the objects equals the whole first
    // record.
    EXPECT_EQ(reinterpret_cast<const std::byte*>(objects[1]) - reinterpret_cast<const std::byte*>(objects[0]),
              static_cast<std::ptrdiff_t>(Queue::recordSize(sizeof(Small))));
    EXPECT_EQ(queue.usedBytes(), Queue::recordSize(sizeof(Small)) + Queue::recordSize(sizeof(Big)));
}

TEST(ByteQueue, EveryObjectIsAlignedAlsoOverMisalignedMemory)
{
    alignas(kUnit) std::byte memory[512];
    // Starting one byte past a boundary, the next aligned address is 15 bytes on, which leaves 496
    // bytes for records that need far less.
    Queue external(std::span(memory + 1, sizeof(memory) - 1));
    Queue growable;
    for (Queue* queue : {&external, &growable})
    {
        ASSERT_TRUE(queue->push(Small()));
        ASSERT_TRUE(queue->push(Aligned()));
        ASSERT_TRUE(queue->push(Big()));
        ASSERT_TRUE(queue->push(Aligned()));
        for (const Item* object : objectsOf<Item>(*queue))
            EXPECT_TRUE(isAligned(object));
        // Index 1 because the Small in record 0 yields a null entry.
        EXPECT_EQ(objectsOf<Aligned>(*queue)[1]->value, 1.5L);
    }
}

TEST(ByteQueue, ClearDestroysInRecordOrder)
{
    std::vector<char> destroyed;
    Queue queue;
    queue.clear();
    queue.push(Named('A', destroyed));
    queue.push(Named('B', destroyed));
    queue.push(Named('C', destroyed));
    destroyed.clear(); // the temporaries

    queue.clear();
    EXPECT_EQ(destroyed, (std::vector<char>{'A', 'B', 'C'}));
    EXPECT_TRUE(queue.empty());
    // A second clear must find nothing left to destroy, so the log stays at three names.
    queue.clear();
    EXPECT_EQ(destroyed.size(), 3u);
}

TEST(ByteQueue, ReaderOverAnEmptyQueueStartsAtTheEnd)
{
    alignas(kUnit) std::byte memory[64];
    const Queue external(std::span(memory, sizeof(memory)));
    const Queue growable;
    EXPECT_TRUE(Queue::Reader(external).atEnd());
    EXPECT_TRUE(Queue::Reader(growable).atEnd());
}

TEST(ByteQueue, GrowingMovesLiveObjectsInsteadOfCopyingBytes)
{
    const int movesBefore = SelfAware::moves;
    {
        Queue queue;
        for (int n = 0; n < 500; ++n)
            queue.push(SelfAware("a text too long for the small-string buffer #" + std::to_string(n)));
        EXPECT_GT(SelfAware::moves, movesBefore);
        // Exactly 500 means that the pushed temporaries and the objects left behind in outgrown
        // storage have all been destroyed.
        EXPECT_EQ(SelfAware::live, 500);

        const std::vector<const SelfAware*> objects = objectsOf<SelfAware>(queue);
        ASSERT_EQ(objects.size(), 500u);
        for (int n = 0; n < 500; ++n)
        {
            // Holds only if each relocated object was constructed anew at its final address.
            EXPECT_EQ(objects[n]->self, objects[n]);
            EXPECT_EQ(objects[n]->text, "a text too long for the small-string buffer #" + std::to_string(n));
        }

        queue.clear();
        EXPECT_EQ(SelfAware::live, 0);
        // Shows that a cleared queue can be used again. This object is left for the queue's
        // destructor, which the count after the scope confirms.
        queue.push(SelfAware("after clear"));
    }
    EXPECT_EQ(SelfAware::live, 0);
}

TEST(ByteQueue, AFailedCopyWhileGrowingLeavesTheQueueAsItWas)
{
    {
        Queue queue;
        std::size_t pushed = 0;
        // Fills up to 256 bytes, eight records of 32. The push below can reach a third copy only
        // if it has to grow, since storing the new object alone takes one copy.
        while (queue.usedBytes() + Queue::recordSize(sizeof(Fragile)) <= 256)
            queue.push(Fragile(static_cast<int>(pushed++)));
        const std::size_t used = queue.usedBytes();

        Fragile::copiesBeforeFailure = 2; // two records move over, the third copy fails
        EXPECT_THROW(queue.push(Fragile(-1)), std::runtime_error);
        // Switches failing off again; left at 0, the counter would make every later copy throw.
        Fragile::copiesBeforeFailure = -1;

        EXPECT_EQ(queue.usedBytes(), used);
        const std::vector<const Fragile*> objects = objectsOf<Fragile>(queue);
        ASSERT_EQ(objects.size(), pushed);
        for (std::size_t n = 0; n < pushed; ++n)
            EXPECT_EQ(objects[n]->value, static_cast<int>(n));
        // The copies made before the failure and the rejected temporary must be gone, leaving just
        // the original records.
        EXPECT_EQ(Fragile::live, static_cast<int>(pushed));
    }
    EXPECT_EQ(Fragile::live, 0);
}
}
