#pragma once

#include "../../compile/fragment_program/generator.h"
#include "../../compile/fragment_program/key.h"
#include "core.h"
#include "../program_cache.h"

#include <GL/gl.h>

#include <type_traits>

namespace nvemu {

// The generated programs' local parameters.
constexpr int kFragmentLocals = kLocalOffsetScale + kMaxFragmentUnits;
static_assert(kFragmentLocals <= 64, "one bit each");

// What the q of the units asked about rests on besides the host's answers, which the serials
// stand for: the NV program and its parameters, or fixed function's texture matrices; the
// arrays and q generation.
struct UnitQBasis {
    unsigned units = 0;
    unsigned program = 0; // the NV program's serial; 0 with fixed function
    unsigned parameters = 0;
    unsigned matrices = 0;
    unsigned arrays = 0;
};
static_assert(std::has_unique_object_representations_v<UnitQBasis>, "compared bytewise");

// GL_FRAGMENT_PROGRAM_ARB on the host: off (or never touched), on by the layer, or possibly on
// (the layer turned it on before the host state was disturbed).
enum class HostEnable { Off, On, PossiblyOn };

// The generated fragment program of a context: what shapes it, the host objects compiled so far,
// and what the layer believes the host has bound.
struct FragmentProgramState {
    ConventionalState conventional;
    // False until the conventional state has been read back from the host (a new context, or
    // after the host state changed behind the layer's back).
    bool conventionalKnown = false;
    // The key must be rebuilt before the next draw.
    bool dirty = true;
    // The constant colours must be uploaded before the next draw.
    bool constantsDirty = true;
    // What the bound program's local parameters hold, where bit i of uploadedLocals is set.
    std::uint64_t uploadedLocals = 0;
    float uploaded[kFragmentLocals][4] = {};

    // The texture shader stages' consistency the key was built with.
    bool consistent[kMaxShaderUnits] = {};
    // The serials (core/host_changes.h) at which the fetched textures' completeness and formats
    // were last asked, and fog's mode.
    bool texturesKnown = false;
    unsigned texturesAtBindings = 0;
    unsigned texturesAtObjects = 0;
    unsigned fogSerial = 0;

    // Units whose q is 1 at every fragment of the draw (the key's fetches then do not divide),
    // and the units whose fetches divide by q in the present key, the only ones asked about.
    uint8_t unitQ = 0;
    uint8_t dividing = 0;
    // The last answer to which units' q is 1, and what it was found from; it stands while all of
    // that is the same (fragment_program/unit_q.cpp).
    bool unitQKnown = false;
    UnitQBasis unitQBasis;
    uint8_t unitQFound = 0;

    bool haveKey = false;
    FragmentKey key{};
    GLuint program = 0;

    // GL_FRAGMENT_PROGRAM_ARB on the host as far as the layer knows.
    HostEnable hostEnable = HostEnable::Off;
    bool boundKnown = false;
    GLuint bound = 0;

    // The application's own fragment program mode and binding: when it enables the mode, its
    // program replaces texturing, colour sum and fog, and so the emulated stages too.
    bool appEnabled = false;
    GLuint appBound = 0;
    // The layer has bound a program of its own since it last bound the application's.
    bool ownBound = false;
    bool savedAppEnabled[kCoreAttribStackDepth] = {};
    // The host's enable as the layer had it at each mirrored push: a pop of the enable group
    // gives it back.
    HostEnable savedHostEnable[kCoreAttribStackDepth] = {};

    // In place of fixed function (both stages off), whether it would add the secondary colour.
    bool fixedFunctionColorSum = false;
    // The application has called glClampColor: the host has the query, and may have it off.
    bool clampColorUsed = false;

    ProgramCache<FragmentKey> cache;
};

} // namespace nvemu
