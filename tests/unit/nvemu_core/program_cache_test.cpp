/*
 * Exercises ProgramCache, which maps small keys to host program names and drops the least recently
 * used ones beyond a bound on count or on estimated bytes. Programs that leave through Insert are
 * handed to a release callback, which the tests either record or treat as a failure. Find counts
 * as a use and so changes what is dropped next, which the bound tests depend on. A table covers
 * single bounds and a long random run compares the cache with a simple list.
 */
#include "core/program_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <random>
#include <set>
#include <utility>

namespace {

using nvemu::ProgramCache;
using nvemu::ProgramCacheLimits;

// The members take 4 + 2 + 1 + 1 bytes and so leave no padding, which matters because keys that
// differ in any one byte must count as different.
struct Key {
    unsigned a;
    unsigned short b;
    unsigned char c;
    unsigned char d;
};

// The multiplier is odd, so different i give different a even after the product wraps at 32 bits.
// b keeps the low 16 bits of i, and the tests read the key's number back from it, which works for
// i below 65536.
Key MakeKey(unsigned i) {
    Key key;
    std::memset(&key, 0, sizeof key);
    key.a = i * 2654435761u;
    key.b = static_cast<unsigned short>(i);
    key.c = static_cast<unsigned char>(i >> 16);
    return key;
}

// What Insert handed back to be deleted.
struct Released {
    // Key number and program, in the order of release.
    std::vector<std::pair<unsigned, GLuint>> programs;
    auto Function() {
        // The callback holds a pointer to this object, so the object must stay in place for as
        // long as the callback is used.
        return [this](const Key& key, GLuint program) { programs.emplace_back(key.b, program); };
    }
};

// For tests in which no program may be released: any call fails the test.
void NoRelease(const Key&, GLuint program) {
    ADD_FAILURE() << "released " << program;
}

// Programs start at 100, so none is mistaken for the 0 that Find returns for a missing key. The
// lookups wait until all 1000 keys are in, to show that growth loses none of them.
TEST(ProgramCache, FindsEveryInsertedKeyAcrossGrowth) {
    ProgramCache<Key> cache;
    EXPECT_EQ(cache.Lookup(MakeKey(1)), nullptr) << "empty";
    const unsigned kCount = 1000;
    for (unsigned i = 0; i < kCount; ++i)
        EXPECT_EQ(cache.Insert(MakeKey(i), i + 100, 1, NoRelease), i + 100);
    EXPECT_EQ(cache.Size(), kCount);
    for (unsigned i = 0; i < kCount; ++i)
        EXPECT_EQ(cache.Find(MakeKey(i)), i + 100) << i;
    EXPECT_EQ(cache.Lookup(MakeKey(kCount + 5)), nullptr);
}

TEST(ProgramCache, KeysDifferingInOneByteAreDifferent) {
    ProgramCache<Key> cache;
    Key base = MakeKey(7);
    cache.Insert(base, 1, 1, NoRelease);
    for (std::size_t byte = 0; byte < sizeof(Key); ++byte) {
        Key other = base;
        // Flipping one bit in turn covers every byte of the key, including d, which MakeKey leaves
        // at zero.
        reinterpret_cast<unsigned char*>(&other)[byte] ^= 0x01;
        EXPECT_EQ(cache.Lookup(other), nullptr) << "byte " << byte;
    }
}

// Find returns 0 both for a failed compile and for a missing key; only Lookup tells them apart,
// with an entry that holds 0 or a null pointer. Replacing the 0 must not call the release
// function, as there is no host program to delete.
TEST(ProgramCache, AFailedCompileIsRememberedAsZero) {
    ProgramCache<Key> cache;
    cache.Insert(MakeKey(3), 0, 1, NoRelease);
    const ProgramCache<Key>::Entry* entry = cache.Lookup(MakeKey(3));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->program, 0u);
    EXPECT_EQ(cache.Find(MakeKey(3)), 0u);
    // Inserting again replaces, without a second entry.
    cache.Insert(MakeKey(3), 9, 1, NoRelease);
    EXPECT_EQ(cache.Find(MakeKey(3)), 9u);
    EXPECT_EQ(cache.Size(), 1u);
}

TEST(ProgramCache, RemoveIfDropsOnlyTheMatchingEntries) {
    ProgramCache<Key> cache;
    for (unsigned i = 0; i < 100; ++i)
        cache.Insert(MakeKey(i), i + 1, 1, NoRelease);
    unsigned removed = 0;
    // The callback both checks and counts: a total of 50 shows that each odd key was offered just
    // once, although removal shifts entries around.
    cache.RemoveIf([&](const Key& key, GLuint program) {
        bool odd = key.b % 2 == 1;
        if (odd) {
            EXPECT_EQ(program, key.b + 1u);
            ++removed;
        }
        return odd;
    });
    EXPECT_EQ(removed, 50u);
    EXPECT_EQ(cache.Size(), 50u);
    for (unsigned i = 0; i < 100; ++i) {
        if (i % 2)
            EXPECT_EQ(cache.Lookup(MakeKey(i)), nullptr) << i;
        else
            EXPECT_EQ(cache.Find(MakeKey(i)), i + 1) << i;
    }
    unsigned seen = 0;
    cache.ForEach([&](const Key&, GLuint) { ++seen; });
    EXPECT_EQ(seen, 50u);
    // A removed key can be inserted again and takes its new program.
    cache.Insert(MakeKey(1), 77, 1, NoRelease);
    EXPECT_EQ(cache.Find(MakeKey(1)), 77u);
}

TEST(ProgramCache, ReplacingAKeyReleasesItsOldProgramOnly) {
    ProgramCache<Key> cache;
    Released released;
    cache.Insert(MakeKey(4), 40, 10, released.Function());
    cache.Insert(MakeKey(4), 40, 10, released.Function());
    EXPECT_TRUE(released.programs.empty()) << "the same program again is kept";
    cache.Insert(MakeKey(4), 41, 10, released.Function());
    ASSERT_EQ(released.programs.size(), 1u);
    EXPECT_EQ(released.programs[0].second, 40u);
    EXPECT_EQ(cache.Size(), 1u);
    // The replaced entry's estimate is taken off before the new one is added, so this is 10 and
    // not 30.
    EXPECT_EQ(cache.Bytes(), 10u);
}

// Each case inserts keys 0, 1, 2, ... with the given estimates, finding key 0 again after each
// insertion, and names the keys held at the end and those released, in order.
struct BoundCase {
    const char* name;
    // The bound on programs, then the bound on bytes; 0 means no bound.
    ProgramCacheLimits limits;
    std::vector<std::size_t> bytes; // per inserted key; 0 stands for a failed compile
    std::set<unsigned> held;
    // Failed compiles are missing here even when they were dropped, since they have no program to
    // release.
    std::vector<unsigned> released;
};

class ProgramCacheBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ProgramCacheBounds, DropsTheLeastRecentlyUsedFirst) {
    const BoundCase& c = GetParam();
    ProgramCache<Key> cache(c.limits);
    Released released;
    for (unsigned i = 0; i < c.bytes.size(); ++i) {
        const GLuint program = c.bytes[i] == 0 ? 0 : 100 + i;
        EXPECT_EQ(cache.Insert(MakeKey(i), program, c.bytes[i], released.Function()), program);
        // Makes key 0 the most recent again, so the next victim is another key. With a bound of
        // three, key 3 pushes out key 1 and key 4 pushes out key 2, leaving 0, 3 and 4. Once key 0
        // itself is gone the call is a miss and changes nothing.
        cache.Find(MakeKey(0));
    }
    std::set<unsigned> held;
    // Collected into a set because the order of ForEach is not part of what is tested.
    cache.ForEach([&](const Key& key, GLuint) { held.insert(key.b); });
    EXPECT_EQ(held, c.held);
    std::vector<unsigned> order;
    for (const auto& [key, program] : released.programs) {
        EXPECT_EQ(program, 100 + key) << "a key's own program";
        order.push_back(key);
    }
    EXPECT_EQ(order, c.released);
    std::size_t bytes = 0;
    for (unsigned key : c.held)
        bytes += c.bytes[key];
    EXPECT_EQ(cache.Bytes(), bytes);
}

// Two traces: 5 + 5 + 5 + 14 is 29, so a bound of 20 drops key 1 (24) and then key 2 (19). With 5,
// 5 and 50, keys 1 and 0 both go and the 50 stays, because the newest entry is kept even when it
// alone exceeds the bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramCacheBounds,
    ::testing::Values(
        BoundCase{"unbounded", {}, {5, 5, 5, 5}, {0, 1, 2, 3}, {}},
        BoundCase{"by_count_key_0_kept_in_use", {3, 0}, {5, 5, 5, 5, 5}, {0, 3, 4}, {1, 2}},
        BoundCase{"by_bytes", {0, 20}, {5, 5, 5, 5, 5, 5}, {0, 3, 4, 5}, {1, 2}},
        BoundCase{"by_bytes_a_large_one_evicts_several", {0, 20}, {5, 5, 5, 14}, {0, 3}, {1, 2}},
        BoundCase{"the_newest_stays_alone_beyond_the_bound", {0, 20}, {5, 5, 50}, {2}, {1, 0}},
        BoundCase{"whichever_bound_is_reached_first", {4, 10}, {3, 3, 3, 3, 3}, {0, 3, 4}, {1, 2}},
        BoundCase{"failed_compiles_count_but_are_not_released", {2, 0}, {5, 0, 5}, {0, 2}, {}},
        BoundCase{"a_bound_of_one", {1, 0}, {5, 5, 5}, {2}, {0, 1}}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// Removal moves entries within the open-addressed table: a long random run against a plain
// model, with bounds small enough that nearly every insertion drops an entry.
TEST(ProgramCache, RandomUseAgreesWithAPlainLeastRecentlyUsedList) {
    // The seed is fixed and the standard defines this generator's sequence, so a failing step
    // number can be reproduced.
    std::mt19937 random(1234);
    for (const ProgramCacheLimits limits :
         {ProgramCacheLimits{7, 0}, ProgramCacheLimits{0, 40}, ProgramCacheLimits{12, 30}}) {
        ProgramCache<Key> cache(limits);
        std::list<std::pair<unsigned, std::size_t>> model; // most recent first: key, bytes
        Released released;
        for (int step = 0; step < 20000; ++step) {
            const unsigned key = random() % 40;
            auto found = std::find_if(model.begin(), model.end(),
                                      [&](const auto& item) { return item.first == key; });
            // This lookup also marks the key as used in the cache, and the splice below does the
            // same in the model; the two must go together or the orders drift apart.
            const GLuint program = cache.Find(MakeKey(key));
            ASSERT_EQ(program, found == model.end() ? 0 : 1000 + key) << "step " << step;
            if (found != model.end()) {
                model.splice(model.begin(), model, found);
                continue;
            }
            // From 1 to 9, so every entry counts towards the byte bound.
            const std::size_t bytes = 1 + random() % 9;
            released.programs.clear();
            cache.Insert(MakeKey(key), 1000 + key, bytes, released.Function());
            model.emplace_front(key, bytes);
            std::size_t total = 0;
            for (const auto& item : model)
                total += item.second;
            std::vector<unsigned> expected;
            // Drops from the old end until both bounds hold, but never the entry just added.
            while (model.size() > 1 && ((limits.programs && model.size() > limits.programs) ||
                                        (limits.bytes && total > limits.bytes))) {
                total -= model.back().second;
                expected.push_back(model.back().first);
                model.pop_back();
            }
            std::vector<unsigned> dropped;
            for (const auto& item : released.programs)
                dropped.push_back(item.first);
            // Compares the order of release as well as the keys. It stops at the first difference,
            // as the steps after it would only repeat the failure.
            ASSERT_EQ(dropped, expected) << "step " << step;
            ASSERT_EQ(cache.Size(), model.size());
            ASSERT_EQ(cache.Bytes(), total);
        }
    }
}

TEST(ProgramCache, CountsTheHostProgramsItHolds) {
    // The counter is shared by all caches, so the test looks only at the change from its value
    // here.
    const long before = nvemu::gCachedPrograms;
    {
        ProgramCache<Key> cache(ProgramCacheLimits{4, 0});
        Released released;
        // Nothing is looked up in between, so the oldest go first and keys 6 to 9 remain. Keys 6
        // and 9 hold 0, which leaves 7 and 8 as the two counted programs.
        for (unsigned i = 0; i < 10; ++i)
            cache.Insert(MakeKey(i), i % 3 == 0 ? 0 : 10 + i, 1, released.Function());
        long held = 0;
        cache.ForEach([&](const Key&, GLuint program) { held += program != 0; });
        EXPECT_EQ(nvemu::gCachedPrograms - before, held);
        // Key 8 has a program, so removing it lowers the count by one.
        cache.RemoveIf([](const Key& key, GLuint) { return key.b == 8; });
        EXPECT_EQ(nvemu::gCachedPrograms - before, held - 1);
    }
    EXPECT_EQ(nvemu::gCachedPrograms, before) << "a cache destroyed holds none";
}

} // namespace
