#pragma once

// The core's own per-context bookkeeping, a member of Context.

#include "../list_ranges.h"
#include "../settings.h"
#include "text.h"

#include <GL/gl.h>

#include <string>
#include <vector>

namespace nvemu {

// Each module's place in kModules and in CoreState::active, in validation order: the vertex
// stage, the two fragment extensions, then the fragment stage they share.
enum ModuleSlot : int {
    kVertexSlot,
    kRegisterCombinersSlot,
    kTextureShaderSlot,
    kFragmentSlot,
    kModuleSlots
};
constexpr int kCoreAttribStackDepth = 64;
constexpr int kCoreCompanionSlots = 4;

// The layer's mirror of one of the host's attribute stacks: the mask of each push it mirrored,
// so that the modules restore at each pop what they saved at its push.
struct MirroredStack {
    int limit = 16; // the host's depth, as far as the mirror holds
    GLbitfield masks[kCoreAttribStackDepth] = {};
    int depth = 0;
};

struct Context;

struct CoreState {
    // The environment's settings when the context was first made current.
    Settings settings;
    bool active[kModuleSlots] = {};
    // The validate hooks of the active modules, in order: what every draw runs.
    bool (*validators[kModuleSlots])(Context&) = {};
    int validatorCount = 0;
    // The companion extensions offered (companions.h).
    bool companionActive[kCoreCompanionSlots] = {};
    // A compatibility context: the only kind in which the NV extensions can exist. Other kinds
    // see the host's strings and queries untouched.
    bool compatibility = false;
    // The extension string as the application sees it, and its tokens for glGetStringi: kept
    // for the whole process, as GL's strings are.
    bool extensionsComposed = false;
    const char* extensions = nullptr;
    std::vector<const char*> extensionList;
    MirroredStack attribs;
    MirroredStack clientAttribs;
    bool inBeginEnd = false;
    // The draw being validated takes its vertices from the arrays (glDrawArrays and the like).
    bool drawFromArrays = false;
    // GL_LIST_BASE at the last glBegin, noted only while lists hold layer commands.
    GLuint listBaseAtBegin = 0;
    bool beginSkipped = false;
    // GL_COMPILE or GL_COMPILE_AND_EXECUTE while a display list is being built, else 0.
    GLenum listMode = 0;
    // glEndList was called between a Begin and End that ran: hosts differ on whether that ends
    // the list (Mesa does, GL says it is refused), so the host is asked after the End.
    bool listEndAsked = false;
    // Set once the layer has changed host state while a list was compiled and executed: such
    // lists repeat those changes when called, so the modules then forget what the host has.
    bool listsTouchHost = false;
    // Threads this context is current in, and whether glXDestroyContext has been called.
    int currentCount = 0;
    bool destroyed = false;
    // Bumped by every call that may change a matrix; the vertex stage compares it.
    unsigned matrixSerial = 1;
    // Bumped by every call that may change this context's texture bindings, its arrays (enables
    // and sizes) or texture coordinate generation, its fog (core/host_changes.h).
    unsigned bindingSerial = 1;
    unsigned arraySerial = 1;
    unsigned fogSerial = 1;
    // The glGenLists ranges that glCallLists may be re-expressed onto (list_rebase.h).
    ListRebaseState listRebase;
    // The glyph of the list being defined, and the strings drawn as one batch (text_batch.h).
    GlyphDefinition glyphDefinition;
    TextBatchState textBatch;
};

} // namespace nvemu
