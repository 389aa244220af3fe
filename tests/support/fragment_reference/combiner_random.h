#pragma once

// Random register combiner set-ups, the same for a seed on every machine: 1 to 8 general
// stages, every register as input and output, every mapping and component usage, dot products,
// the mux, scales and biases, both constant colours, the colour sum clamp, and every final
// combiner input including E x F and spare0 + secondary. Each call is drawn again until the
// layer's own state functions accept it, so the extension's error rules shape the set-ups and
// every call issued is valid.

#include "combiner_cases.h"

#include <cstdint>

namespace nvemu_test {

// Deterministic pseudo-random numbers (a 32-bit LCG: the same sequence wherever it runs).
struct SeededRandom {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // An integer in [0, n).
    int Choose(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    // A value in [0, 1].
    float Unit() { return static_cast<float>(Next()) / 16777215.0f; }
};

// Issues the set-up of `seed` for `textureUnits` texture registers through `calls`, starting
// from the initial combiner state. Returns its number of general stages.
int RandomCombinerSetUp(uint32_t seed, int textureUnits, CombinerCalls& calls);

// How many random set-ups a test walks: `fallback`, or the value of NVEMU_TEST_RANDOM_SETUPS for
// a longer run.
int RandomSetUpCount(int fallback);

} // namespace nvemu_test
