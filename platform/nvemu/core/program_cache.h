#pragma once

// A cache from a generated program's state key to the host ARB program compiled from it.
//
// Usage (one cache per stage, kept in the module's state inside Context):
//     struct MyKey { ... };  // plain data only: no pointers, padding zeroed (memset or `= {}`)
//     ProgramCache<MyKey> cache;
//     MyKey key;  std::memset(&key, 0, sizeof key);  ...fill...
//     GLuint program = cache.Find(key);                // never allocates
//     if (program == 0) program = cache.Insert(key, Compile(Generate(key)));
// Keys are compared and hashed byte for byte, so two keys that mean the same state must hold the
// same bytes. Insert stores name 0 as well (a failed compile), so that a failing state is tried
// once only: use Lookup() to tell "absent" from "known to fail". Deleting the host programs is the
// owner's (ForEach at context destruction).

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace nvemu {

inline std::uint64_t HashBytes(const void* data, std::size_t size) {
    // FNV-1a, 64-bit.
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

template <typename Key> class ProgramCache {
    static_assert(std::is_trivially_copyable<Key>::value, "cache keys are compared bytewise");

  public:
    struct Entry {
        Key key;
        std::uint64_t hash;
        GLuint program;
        bool used;
    };

    // Host program name for `key`, or 0 when absent (or known to fail).
    GLuint Find(const Key& key) const {
        const Entry* entry = Lookup(key);
        return entry ? entry->program : 0;
    }

    // The entry for `key`, or null when the key was never inserted. Allocates nothing.
    const Entry* Lookup(const Key& key) const {
        if (slots_.empty())
            return nullptr;
        std::uint64_t hash = HashBytes(&key, sizeof key);
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Entry& entry = slots_[i];
            if (!entry.used)
                return nullptr;
            if (entry.hash == hash && std::memcmp(&entry.key, &key, sizeof key) == 0)
                return &entry;
        }
    }

    // Records `program` (possibly 0) for `key`, replacing any previous entry; returns `program`.
    GLuint Insert(const Key& key, GLuint program) {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        std::uint64_t hash = HashBytes(&key, sizeof key);
        Entry* entry = Slot(key, hash);
        if (!entry->used)
            ++count_;
        std::memcpy(&entry->key, &key, sizeof key);
        entry->hash = hash;
        entry->program = program;
        entry->used = true;
        return program;
    }

    std::size_t Size() const { return count_; }

    template <typename Function> void ForEach(Function function) const {
        for (const Entry& entry : slots_)
            if (entry.used)
                function(entry.key, entry.program);
    }

    // Drops every entry for which `predicate(key, program)` is true (the caller deletes the
    // host programs). Rebuilds the table; meant for rare events such as a program reload.
    template <typename Predicate> void RemoveIf(Predicate predicate) {
        std::vector<Entry> old;
        old.swap(slots_);
        slots_.assign(old.size(), Entry{});
        count_ = 0;
        for (const Entry& entry : old)
            if (entry.used && !predicate(entry.key, entry.program)) {
                *Slot(entry.key, entry.hash) = entry;
                ++count_;
            }
    }

    void Clear() {
        slots_.clear();
        count_ = 0;
    }

  private:
    Entry* Slot(const Key& key, std::uint64_t hash) {
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Entry& entry = slots_[i];
            if (!entry.used)
                return &entry;
            if (entry.hash == hash && std::memcmp(&entry.key, &key, sizeof key) == 0)
                return &entry;
        }
    }

    void Grow() {
        std::vector<Entry> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Entry{});
        count_ = 0;
        for (const Entry& entry : old)
            if (entry.used) {
                Entry* slot = Slot(entry.key, entry.hash);
                *slot = entry;
                ++count_;
            }
    }

    std::vector<Entry> slots_;
    std::size_t count_ = 0;
};

// Counts host program compilations, for the layer's statistics (tests read it through
// nvemu_stats). Every generator calls it once per glProgramStringARB it issues.
void CountCompilation();
// The compilations counted so far.
unsigned long CompilationsCounted();

} // namespace nvemu
