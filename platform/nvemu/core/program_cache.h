#pragma once

// A cache from a generated program's state key to the host ARB program compiled from it, kept
// within bounds: at most so many programs and so many estimated bytes of host memory, the least
// recently used dropped first.
//
// Usage (one cache per stage, kept in the module's state inside Context):
//     struct MyKey { ... };  // plain data only: no pointers, padding zeroed (memset or `= {}`)
//     ProgramCache<MyKey> cache;  cache.SetLimits(settings.programCache);
//     MyKey key;  std::memset(&key, 0, sizeof key);  ...fill...
//     GLuint program = cache.Find(key);                // never allocates
//     if (program == 0) program = cache.Insert(key, Compile(text), EstimatedHostBytes(text),
//                                              [](const MyKey&, GLuint old) { Delete(old); });
// Keys are compared and hashed byte for byte, so two keys that mean the same state must hold the
// same bytes. Insert stores name 0 as well (a failed compile), so that a failing state is tried
// once only: use Lookup() to tell "absent" from "known to fail". Insert hands every program it
// drops to its release function, never the one it was given: that one is bound on the host
// (every stage compiles with the new program bound), the others of the cache are not.

#include <GL/gl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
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

// A cache's bounds; 0 leaves that bound off.
struct ProgramCacheLimits {
    std::size_t programs = 0;
    std::size_t bytes = 0;
};

// What the host is taken to hold for a program of `text`. Fitted to llvmpipe, which keeps its
// compiled code with the program object: 700 KB for a short fragment program, 1.1 MB for one of
// 2.4 KB of text; the layer's own programs measure less.
inline std::size_t EstimatedHostBytes(const std::string& text) {
    return 640 * 1024 + 160 * text.size();
}

// Host programs held by every cache of the process (nvemu_stats("cached programs")).
inline std::atomic<long> gCachedPrograms{0};

template <typename Key> class ProgramCache {
    static_assert(std::is_trivially_copyable<Key>::value, "cache keys are compared bytewise");

  public:
    struct Entry {
        Key key;
        std::uint64_t hash;
        GLuint program;
        bool used;
        std::size_t bytes;
        // The cache's clock when the entry was last found or inserted.
        std::uint64_t lastUse;
    };

    ProgramCache() = default;
    explicit ProgramCache(ProgramCacheLimits limits) : limits_(limits) {}
    // The host programs are counted once: a cache is never copied.
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;
    ~ProgramCache() { gCachedPrograms -= static_cast<long>(programs_); }

    // Host program name for `key`, or 0 when absent (or known to fail).
    GLuint Find(const Key& key) {
        const Entry* entry = Lookup(key);
        return entry ? entry->program : 0;
    }

    // The entry for `key`, now the most recently used, or null when the key is not held.
    // Allocates nothing.
    const Entry* Lookup(const Key& key) {
        Entry* entry = Held(key);
        if (entry != nullptr)
            entry->lastUse = ++clock_;
        return entry;
    }

    // Records `program` (possibly 0) for `key`, an estimated `bytes` of host memory, replacing
    // any previous entry; then drops the least recently used other entries until the cache is
    // within its bounds, calling release(key, program) for each dropped or replaced host
    // program. Returns `program`.
    template <typename Release>
    GLuint Insert(const Key& key, GLuint program, std::size_t bytes, Release release) {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        std::uint64_t hash = HashBytes(&key, sizeof key);
        Entry* entry = Slot(key, hash);
        if (entry->used) {
            if (entry->program != 0 && entry->program != program)
                release(entry->key, entry->program);
            Uncount(*entry);
        }
        ++count_;
        std::memcpy(&entry->key, &key, sizeof key);
        entry->hash = hash;
        entry->program = program;
        entry->used = true;
        entry->bytes = program != 0 ? bytes : 0;
        entry->lastUse = ++clock_;
        bytes_ += entry->bytes;
        if (program != 0) {
            ++programs_;
            ++gCachedPrograms;
        }
        while (count_ > 1 && OverBounds()) {
            Entry* oldest = LeastRecentlyUsed();
            const Key dropped = oldest->key;
            const GLuint name = oldest->program;
            Erase(oldest);
            if (name != 0)
                release(dropped, name);
        }
        return program;
    }

    std::size_t Size() const { return count_; }
    // The estimated host memory of the programs held.
    std::size_t Bytes() const { return bytes_; }
    // Bounds that take effect at the next insertion.
    void SetLimits(ProgramCacheLimits limits) { limits_ = limits; }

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
        const std::size_t programs = programs_;
        count_ = programs_ = bytes_ = 0;
        for (const Entry& entry : old)
            if (entry.used && !predicate(entry.key, entry.program)) {
                *Slot(entry.key, entry.hash) = entry;
                ++count_;
                programs_ += entry.program != 0;
                bytes_ += entry.bytes;
            }
        gCachedPrograms -= static_cast<long>(programs - programs_);
    }

  private:
    Entry* Held(const Key& key) {
        if (slots_.empty())
            return nullptr;
        std::uint64_t hash = HashBytes(&key, sizeof key);
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Entry& entry = slots_[i];
            if (!entry.used)
                return nullptr;
            if (entry.hash == hash && std::memcmp(&entry.key, &key, sizeof key) == 0)
                return &entry;
        }
    }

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
        for (const Entry& entry : old)
            if (entry.used)
                *Slot(entry.key, entry.hash) = entry;
    }

    bool OverBounds() const {
        return (limits_.programs != 0 && count_ > limits_.programs) ||
               (limits_.bytes != 0 && bytes_ > limits_.bytes);
    }

    // A scan of the whole table: it runs only beside a compilation, which costs far more.
    Entry* LeastRecentlyUsed() {
        Entry* oldest = nullptr;
        for (Entry& entry : slots_)
            if (entry.used && (oldest == nullptr || entry.lastUse < oldest->lastUse))
                oldest = &entry;
        return oldest;
    }

    void Uncount(const Entry& entry) {
        --count_;
        bytes_ -= entry.bytes;
        if (entry.program != 0) {
            --programs_;
            --gCachedPrograms;
        }
    }

    // Removes `entry` and moves the entries probed past it back, so that every entry stays
    // reachable from its home slot without markers of removal.
    void Erase(Entry* entry) {
        Uncount(*entry);
        const std::size_t mask = slots_.size() - 1;
        std::size_t hole = static_cast<std::size_t>(entry - slots_.data());
        for (std::size_t next = (hole + 1) & mask; slots_[next].used; next = (next + 1) & mask) {
            const std::size_t home = slots_[next].hash & mask;
            // The entry may fill the hole unless its home lies after the hole, up to itself.
            const bool stays =
                hole <= next ? hole < home && home <= next : hole < home || home <= next;
            if (!stays) {
                slots_[hole] = slots_[next];
                hole = next;
            }
        }
        slots_[hole] = Entry{};
    }

    ProgramCacheLimits limits_;
    std::vector<Entry> slots_;
    std::size_t count_ = 0;
    std::size_t programs_ = 0;
    std::size_t bytes_ = 0;
    std::uint64_t clock_ = 0;
};

// Counts host program compilations, for the layer's statistics (tests read it through
// nvemu_stats). Every generator calls it once per glProgramStringARB it issues.
void CountCompilation();
// The compilations counted so far.
unsigned long CompilationsCounted();
// The generated programs the host has rejected so far (each one a fault of the layer's).
unsigned long RejectionsCounted();

} // namespace nvemu
