#pragma once

#include "../../compile/fragment_program/key.h"
#include "core.h"
#include "../program_cache.h"

#include <GL/gl.h>

namespace nvemu {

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

    // The texture shader stages' consistency the key was built with.
    bool consistent[kMaxShaderUnits] = {};

    // Units whose q is 1 at every fragment of the draw (the key's fetches then do not divide),
    // and the units whose fetches divide by q in the present key, the only ones asked about.
    uint8_t unitQ = 0;
    uint8_t dividing = 0;

    bool haveKey = false;
    FragmentKey key{};
    GLuint program = 0;

    // GL_FRAGMENT_PROGRAM_ARB on the host: 0 off (or never touched), 1 on by the layer,
    // 2 possibly on (the layer turned it on before the host state was disturbed).
    int hostEnable = 0;
    bool boundKnown = false;
    GLuint bound = 0;

    // The application's own fragment program mode and binding: when it enables the mode, its
    // program replaces texturing, colour sum and fog, and so the emulated stages too.
    bool appEnabled = false;
    GLuint appBound = 0;
    // The layer has bound a program of its own since it last bound the application's.
    bool ownBound = false;
    bool savedAppEnabled[kCoreAttribStackDepth] = {};

    ProgramCache<FragmentKey> cache;
};

} // namespace nvemu
