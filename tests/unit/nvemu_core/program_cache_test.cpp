/*
 * Exercises a cache that maps small plain structs to program numbers, through growth, replacement
 * and removal by predicate. Lookup yields an entry or null, while Find yields the number itself,
 * so a stored 0 is told apart from an absent key through Lookup. MakeKey derives a repeatable key
 * from an index, which lets tests rebuild a key instead of keeping it.
 */
#include "core/program_cache.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using nvemu::ProgramCache;

struct Key {
    unsigned a;
    unsigned short b;
    unsigned char c;
    unsigned char d;
};

// The memset clears d, which is not set below, and any padding, so equal indices give keys that
// are equal byte for byte. The multiplier is odd, so with wrapping 32-bit arithmetic different
// indices give different values of a.
Key MakeKey(unsigned i) {
    Key key;
    std::memset(&key, 0, sizeof key);
    key.a = i * 2654435761u;
    key.b = static_cast<unsigned short>(i);
    key.c = static_cast<unsigned char>(i >> 16);
    return key;
}

TEST(ProgramCache, FindsEveryInsertedKeyAcrossGrowth) {
    ProgramCache<Key> cache;
    EXPECT_EQ(cache.Lookup(MakeKey(1)), nullptr) << "empty";
    const unsigned kCount = 1000;
    for (unsigned i = 0; i < kCount; ++i)
        EXPECT_EQ(cache.Insert(MakeKey(i), i + 100), i + 100);
    EXPECT_EQ(cache.Size(), kCount);
    for (unsigned i = 0; i < kCount; ++i)
        EXPECT_EQ(cache.Find(MakeKey(i)), i + 100) << i;
    EXPECT_EQ(cache.Lookup(MakeKey(kCount + 5)), nullptr);
}

TEST(ProgramCache, KeysDifferingInOneByteAreDifferent) {
    ProgramCache<Key> cache;
    Key base = MakeKey(7);
    cache.Insert(base, 1);
    for (std::size_t byte = 0; byte < sizeof(Key); ++byte) {
        // Starts from a fresh copy each time, so exactly one bit differs from the stored key.
        Key other = base;
        reinterpret_cast<unsigned char*>(&other)[byte] ^= 0x01;
        EXPECT_EQ(cache.Lookup(other), nullptr) << "byte " << byte;
    }
}

TEST(ProgramCache, AFailedCompileIsRememberedAsZero) {
    ProgramCache<Key> cache;
    cache.Insert(MakeKey(3), 0);
    const ProgramCache<Key>::Entry* entry = cache.Lookup(MakeKey(3));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->program, 0u);
    EXPECT_EQ(cache.Find(MakeKey(3)), 0u);
    // Inserting again replaces, without a second entry.
    cache.Insert(MakeKey(3), 9);
    EXPECT_EQ(cache.Find(MakeKey(3)), 9u);
    EXPECT_EQ(cache.Size(), 1u);
}

TEST(ProgramCache, RemoveIfDropsOnlyTheMatchingEntries) {
    ProgramCache<Key> cache;
    for (unsigned i = 0; i < 100; ++i)
        cache.Insert(MakeKey(i), i + 1);
    unsigned removed = 0;
    cache.RemoveIf([&](const Key& key, GLuint program) {
        bool odd = key.b % 2 == 1;
        if (odd) {
            // b equals the index here and the program was stored as index + 1, so this shows that
            // each key arrives with its own program.
            EXPECT_EQ(program, key.b + 1u);
            ++removed;
        }
        return odd;
    });
    EXPECT_EQ(removed, 50u);
    EXPECT_EQ(cache.Size(), 50u);
    // Survivors are looked up again because removing neighbours must not make them unreachable.
    for (unsigned i = 0; i < 100; ++i) {
        if (i % 2)
            EXPECT_EQ(cache.Lookup(MakeKey(i)), nullptr) << i;
        else
            EXPECT_EQ(cache.Find(MakeKey(i)), i + 1) << i;
    }
    unsigned seen = 0;
    cache.ForEach([&](const Key&, GLuint) { ++seen; });
    EXPECT_EQ(seen, 50u);
    // A removed key can be inserted again.
    cache.Insert(MakeKey(1), 77);
    EXPECT_EQ(cache.Find(MakeKey(1)), 77u);
}

} // namespace
