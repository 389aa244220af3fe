#pragma once

// Per-context state of the NV_vertex_program emulation.

#include "../program_cache.h"
#include "../../compile/vertex_program/program.h"
#include "../../compile/vertex_program/texture_q.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace nvemu {

// What shapes the generated ARB program: which loaded program, and which attributes come from
// their own arrays rather than the conventional state they alias.
struct VertexProgramKey {
    std::uint32_t serial;
    std::uint16_t genericAttributes;
    std::uint8_t textureCoordinates;
    std::uint8_t unused;
};

struct VertexProgramObject {
    GLenum target = 0; // GL_VERTEX_PROGRAM_NV or GL_VERTEX_STATE_PROGRAM_NV
    std::string text;
    vp::Program program;
    std::uint32_t serial = 0;
    // What it writes to each o[TEXn].w (vertex programs only).
    vp::TextureQ textureQ;
};

// The program objects of a share group: contexts that share display lists share them, and they
// live in the host's program name space (one for NV and ARB programs).
struct ProgramObjects {
    std::mutex mutex;
    // Bumped by every change, so that a context can keep what it looked up (starts at 1).
    std::atomic<std::uint32_t> generation{1};
    std::unordered_map<GLuint, std::shared_ptr<const VertexProgramObject>> programs;
    // Names the application gave an ARB vertex program (loaded) or bound to the fragment target.
    std::unordered_set<GLuint> arbVertex;
    std::unordered_set<GLuint> fragment;
    // The host programs the layer compiled for any context of the group: never the
    // application's to delete, though they are names of its name space.
    std::unordered_set<GLuint> layerPrograms;
    // Those of a context destroyed while others of the group live: deleted by the group's next
    // compilation.
    std::vector<GLuint> orphans;
};

struct VertexAttribArray {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

struct TrackedMatrix {
    GLenum matrix = GL_NONE;
    GLenum transform = GL_IDENTITY_NV;
};

constexpr int kTrackedMatrices = vp::kParameters / 4;
constexpr int kVertexAttribStackDepth = 64;

struct VertexProgramState {
    // The one vertex program enable and binding of both extensions: the enable is the host's
    // own too, the binding the host's whenever the bound program is not an NV one.
    bool enabled = false;
    // The enable was changed inside a list being compiled: the host does not have it yet.
    bool enableDiffers = false;
    GLuint bound = 0;
    std::shared_ptr<ProgramObjects> objects = std::make_shared<ProgramObjects>();
    // What `bound` named at the generation looked up last: checked at every draw without a lock.
    GLuint lookedUp = 0;
    std::uint32_t lookedUpGeneration = 0;
    std::shared_ptr<const VertexProgramObject> lookedUpNv;
    bool lookedUpArb = false;
    GLint errorPosition = -1;
    // The last program loaded was an NV one: the error position is then the layer's.
    bool errorPositionNv = false;
    // glMatrixMode last chose a program matrix by its NV name.
    bool matrixModeNv = false;

    float parameters[vp::kParameters][4] = {};
    std::uint64_t parametersDirty[2] = {~0ull, ~0ull};
    // Bumped whenever a parameter's value may have changed, uploaded or not.
    unsigned parameterSerial = 1;
    TrackedMatrix tracked[kTrackedMatrices];
    bool anyTracked = false;
    unsigned trackedSerial = 0; // matrix serial the tracked registers were computed at

    VertexAttribArray arrays[vp::kAttributes];
    std::uint16_t arraysEnabled = 0;

    // NV adds the secondary colour whenever the program mode is on; the host only with
    // GL_COLOR_SUM. The application's own GL_COLOR_SUM is kept here and restored after.
    bool appColorSum = false;
    bool hostColorSum = false;
    bool hostColorSumKnown = false;

    // NV ignores the client clip planes in program mode; the host applies them. The
    // application's enables are kept here and the host's are turned off while the mode is on.
    // GL_FOG as the application set it, for a program that leaves o[FOGC] unwritten; read from
    // the host when not known.
    bool fog = false;
    bool fogKnown = false;

    std::uint8_t appClipPlanes = 0;
    std::uint8_t hostClipPlanes = 0;
    bool hostClipPlanesKnown = false;
    int clipPlanes = 6;

    bool savedEnabled[kVertexAttribStackDepth] = {};
    std::uint8_t savedClipPlanes[kVertexAttribStackDepth] = {};
    bool savedColorSum[kVertexAttribStackDepth] = {};
    int depth = 0;
    VertexAttribArray savedArrays[kVertexAttribStackDepth][vp::kAttributes];
    GLbitfield savedClientMask[kVertexAttribStackDepth] = {};
    int clientDepth = 0;

    // What the layer believes the host has while it runs an NV program; hostValid false means
    // "unknown, set it all again".
    bool hostValid = false;
    std::uint16_t hostGeneric = 0;
    VertexProgramKey hostKey = {};
    // The host's binding differs from the application's (an NV program's translation is bound).
    bool bindingOverridden = false;
    // The host's colour sum and clip planes may differ from the application's.
    bool enablesOverridden = false;
    // The host's generic array enables are the NV ones; the application's ARB ones are kept here.
    bool arraysOverridden = false;
    std::uint16_t appGeneric = 0;
    bool savedEnablesOverridden[kVertexAttribStackDepth] = {};
    bool savedArraysOverridden[kVertexAttribStackDepth] = {};
    std::uint16_t savedAppGeneric[kVertexAttribStackDepth] = {};
    std::uint16_t savedHostGeneric[kVertexAttribStackDepth] = {};

    ProgramCache<VertexProgramKey> cache;
    // Host program that leaves the raster position invalid.
    GLuint cullProgram = 0;
    int textureCoordinates = 8;
    bool colorMatrix = false;
};

} // namespace nvemu
