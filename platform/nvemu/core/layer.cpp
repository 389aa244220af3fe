/*
 * Stands between the application and the host's GL. The exported functions, generated from the
 * entry point table, lead to hooks that may take a command into a list being compiled, offer it to
 * the active modules, or forward it to the host. MadeCurrent creates the Context for a GLX context
 * and sets the thread's tCurrent, from which the hooks work. Draws pass through ValidateDraw
 * first, and InvalidateHost follows whatever may have replaced the state the layer set.
 * ContextsMutex guards the context and share group maps and the count of threads holding a
 * context.
 */
#include "layer.h"

#include "companions.h"
#include "display_list.h"
#include "list_rebase.h"
#include "module_list.h"
#include "program_cache.h"
#include "../fragment_program/fragment.h"
#include "../fragment_program/unit_q.h"
#include "../texture_images/image_hooks.h"

#include <dlfcn.h>

#include <GL/glx.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

// C linkage keeps the GL names unmangled, and default visibility lets the dynamic linker bind the
// application's calls to them even when the library is built with hidden symbols.
#define NVEMU_EXPORT extern "C" __attribute__((visibility("default")))

namespace nvemu {

// A position here is also the index into core.active, into kRequires in InitialiseContext and into
// what a companion gives as baseModule, so the order may only change together with those. The
// assertion below checks the number of entries, not their order.
const Module* const kModules[] = {&vertexProgramModule, &registerCombinersModule,
                                  &textureShaderModule};
const int kModuleCount = 3;
static_assert(sizeof kModules / sizeof kModules[0] == kModuleSlots, "module slots");

namespace {

// Initial-exec: the layer is loaded at start-up (linked or preloaded), and this is read on
// every call.
thread_local Context* tCurrent __attribute__((tls_model("initial-exec"))) = nullptr;

// The process-wide tables are never destroyed: other libraries' exit handlers and destructors
// (a toolkit destroying its context at exit) still call through the layer after static
// destruction has begun.
std::mutex& ContextsMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
// Contexts by GLX context. A destroyed context that is still current somewhere leaves this
// map and lives on until the last thread releases it, as GLX keeps it.
std::map<void*, std::unique_ptr<Context>>& Contexts() {
    static auto* contexts = new std::map<void*, std::unique_ptr<Context>>;
    return *contexts;
}
// The program objects of each GLX context's share group, from its creation on (under
// ContextsMutex).
std::map<void*, std::shared_ptr<ProgramObjects>>& ShareGroups() {
    static auto* groups = new std::map<void*, std::shared_ptr<ProgramObjects>>;
    return *groups;
}

// GL strings stay valid for the whole process: each distinct one is kept once, for ever.
const char* Intern(const std::string& text) {
    static std::mutex* mutex = new std::mutex;
    static auto* strings = new std::set<std::string>;
    // The lock covers the insertion, as contexts on several threads may compose their strings at
    // once. Set elements stay where they are when others are added, so pointers handed out earlier
    // remain good.
    std::lock_guard<std::mutex> lock(*mutex);
    return strings->insert(text).first->c_str();
}

// Atomic because programs may be compiled on several threads at once; nvemu_stats reads it without
// a lock.
std::atomic<unsigned long> gCompilations{0};

// NVEMU_HIDE_EXTENSIONS: comma-separated extension names to leave out of the extension string,
// emulated ones (which are then not emulated) or the host's own.
bool HiddenByKnob(const char* extension, std::size_t n) {
    const char* hidden = std::getenv("NVEMU_HIDE_EXTENSIONS");
    if (hidden == nullptr)
        return false;
    // Commas and spaces both separate names, and runs of them are skipped, so "A, B" holds two
    // names and a trailing comma adds none.
    const char* p = hidden;
    while (*p) {
        while (*p == ',' || *p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ',' && *end != ' ')
            ++end;
        // Lengths are compared first, so only whole names match: "GL_NV_fog" (9 characters) does
        // not match an entry "GL_NV_fog_distance" (18). `extension` need not end at `n`, as
        // ComposeExtensions passes pointers into the host's string.
        if (static_cast<std::size_t>(end - p) == n && std::strncmp(p, extension, n) == 0)
            return true;
        p = end;
    }
    return false;
}

bool HiddenByKnob(const char* extension) {
    return HiddenByKnob(extension, std::strlen(extension));
}

bool HasToken(const char* list, const char* token) {
    if (list == nullptr)
        return false;
    std::size_t n = std::strlen(token);
    // Each hit must be bounded by spaces or the ends of the list, so a name that is only the start
    // of a longer one is passed over and the search goes on behind it. p[-1] is read only when the
    // hit is not at the start of the list.
    for (const char* p = list; (p = std::strstr(p, token)) != nullptr; p += n) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[n] == ' ' || p[n] == '\0';
        if (startOk && endOk)
            return true;
    }
    return false;
}

// A compatibility context, the only kind with the fixed-function state the NV extensions build
// on. Asks only what the context's version allows, so that no query leaves an error behind.
bool IsCompatibilityContext() {
    const char* version = reinterpret_cast<const char*>(NVEMU_HOST(glGetString)(GL_VERSION));
    if (version == nullptr || std::strncmp(version, "OpenGL ES", 9) == 0)
        return false;
    // atoi stops at the first character that is no digit: "4.6.0" gives major 4 and, from behind
    // the first dot, minor 6. Versions before 3 have no other kind of context and return at once.
    int major = std::atoi(version);
    const char* dot = std::strchr(version, '.');
    int minor = dot != nullptr ? std::atoi(dot + 1) : 0;
    if (major < 3)
        return true;
    auto getIntegerv = NVEMU_HOST(glGetIntegerv);
    // Version 3.0 has no profiles yet; what removes the fixed-function state there is the
    // forward-compatible flag.
    if (major == 3 && minor == 0) {
        GLint flags = 0;
        getIntegerv(GL_CONTEXT_FLAGS, &flags);
        return (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) == 0;
    }
    // Version 3.1 has no profile mask either, and shows its compatibility by the
    // GL_ARB_compatibility extension. The names are asked one by one because
    // glGetString(GL_EXTENSIONS) is an error where the old state is gone.
    if (major == 3 && minor == 1) {
        auto getStringi = NVEMU_HOST(glGetStringi);
        GLint count = 0;
        getIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const GLubyte* name = getStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            if (name != nullptr &&
                std::strcmp(reinterpret_cast<const char*>(name), "GL_ARB_compatibility") == 0)
                return true;
        }
        return false;
    }
    // From 3.2 on the profile mask decides. It starts at 0, so a query that writes nothing means
    // not a compatibility context.
    GLint mask = 0;
    getIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
}

// The host's depth of the stack `pname` names, as far as the mirror holds.
void LimitToHost(MirroredStack& stack, GLenum pname) {
    // The smaller of the two depths wins: a host depth of 16 with room for 32 gives 16, and so
    // does a host depth of 32 with room for 16. The starting value stands if the query writes
    // nothing.
    GLint depth = 16;
    NVEMU_HOST(glGetIntegerv)(pname, &depth);
    stack.limit = depth < kCoreAttribStackDepth ? depth : kCoreAttribStackDepth;
}

// The context must already be current on this thread, since its facts are asked of the host. The
// modules' initialise hooks run last, when the active flags, the texture unit count and the stack
// limits are in place for them to read.
void InitialiseContext(Context& context) {
    context.core.compatibility = IsCompatibilityContext();
    if (!context.core.compatibility) {
        // Nothing to emulate, nothing to mirror: glPushAttrib does not exist here.
        context.core.attribs.limit = 0;
        // With a limit of 0 MirrorPush returns at once, so the depth stays 0 and MirrorPop finds
        // nothing to restore.
        context.core.clientAttribs.limit = 0;
        return;
    }
    const char* extensions = reinterpret_cast<const char*>(NVEMU_HOST(glGetString)(GL_EXTENSIONS));
    // What each module is built on: without it the extension cannot be offered.
    static const char* const kRequires[kModuleSlots] = {
        "GL_ARB_vertex_program", "GL_ARB_fragment_program", "GL_ARB_fragment_program"};
    // A host that has the extension itself keeps it, and the module stays inactive. If the host
    // returned no string, the test for the required extension fails too and no module becomes
    // active.
    for (int i = 0; i < kModuleCount; ++i)
        context.core.active[i] = !HasToken(extensions, kModules[i]->extension) &&
                                 !HiddenByKnob(kModules[i]->extension) &&
                                 HasToken(extensions, kRequires[i]);
    // Goes in index order, and `requires` reads a flag this loop has set, so a required companion
    // must stand before the one that needs it. A negative `requires` means the base module alone
    // is enough.
    for (int i = 0; i < kCompanionSlots; ++i) {
        const Companion& companion = kCompanions[i];
        context.core.companionActive[i] =
            context.core.active[companion.baseModule] &&
            !HasToken(extensions, companion.extension) && !HiddenByKnob(companion.extension) &&
            (companion.requires < 0 || context.core.companionActive[companion.requires]);
    }
    GLint units = 1;
    NVEMU_HOST(glGetIntegerv)(GL_MAX_TEXTURE_UNITS, &units);
    // The variable can only lower the count: with 8 units on the host, "4" gives 4, while "16",
    // "0" and text that is no number leave 8.
    if (const char* cap = std::getenv("NVEMU_MAX_TEXTURE_UNITS")) {
        int value = std::atoi(cap);
        if (value > 0 && value < units)
            units = value;
    }
    context.textureUnits = units;
    LimitToHost(context.core.attribs, GL_MAX_ATTRIB_STACK_DEPTH);
    LimitToHost(context.core.clientAttribs, GL_MAX_CLIENT_ATTRIB_STACK_DEPTH);
    context.core.listRebase.enabled = ListRebaseWanted();
    EachActiveModule(context, &Module::initialise);
}

} // namespace

Context* CurrentContext() {
    return tCurrent;
}

// Sharing is known only at creation, so the group is settled here, before the context is first
// made current; MadeCurrent picks it up from the map by the same handle.
void NoteCreatedContext(GLXContext created, GLXContext share) {
    if (created == nullptr)
        return;
    if (share != nullptr)
        ListsShareGroup(created, share);
    std::lock_guard<std::mutex> lock(ContextsMutex());
    // A std::map keeps references to its elements valid through insertions, so `group` survives
    // the lookup of `share` below, which may add an entry.
    std::shared_ptr<ProgramObjects>& group = ShareGroups()[created];
    // A new group is always stored, which also replaces an entry left under the same handle value.
    if (share == nullptr) {
        group = std::make_shared<ProgramObjects>();
        return;
    }
    std::shared_ptr<ProgramObjects>& shared = ShareGroups()[share];
    // A sharing partner with no group yet gets one now, so that both handles hold the same object
    // whichever context is made current first.
    if (!shared)
        shared = std::make_shared<ProgramObjects>();
    group = shared;
}

// Only the first error is kept until glGetError takes it, as in GL itself; with no current context
// the error is dropped.
void SetError(GLenum error) {
    Context* context = tCurrent;
    if (context != nullptr && context->error == GL_NO_ERROR)
        context->error = error;
}

bool ExtensionActive(const char* extension) {
    Context* context = tCurrent;
    if (context == nullptr)
        return false;
    // Called at every draw: the same literal is usually the same pointer.
    for (int i = 0; i < kModuleCount; ++i)
        if (kModules[i]->extension == extension)
            return context->core.active[i];
    // The same text may lie at another address when the literal comes from another translation
    // unit, so a miss by pointer is settled by comparing the names. Companions are compared by
    // name only.
    for (int i = 0; i < kModuleCount; ++i)
        if (std::strcmp(kModules[i]->extension, extension) == 0)
            return context->core.active[i];
    for (int i = 0; i < kCompanionSlots; ++i)
        if (std::strcmp(kCompanions[i].extension, extension) == 0)
            return context->core.companionActive[i];
    return false;
}

void CountCompilation() {
    ++gCompilations;
}

void StoreIntegers(ValueType type, void* params, const GLint* values, int count) {
    for (int i = 0; i < count; ++i) {
        switch (type) {
        case ValueType::Boolean:
            static_cast<GLboolean*>(params)[i] = values[i] != 0 ? GL_TRUE : GL_FALSE;
            break;
        case ValueType::Integer:
            static_cast<GLint*>(params)[i] = values[i];
            break;
        case ValueType::Float:
            static_cast<GLfloat*>(params)[i] = static_cast<GLfloat>(values[i]);
            break;
        case ValueType::Double:
            static_cast<GLdouble*>(params)[i] = values[i];
            break;
        }
    }
}

namespace {

// The lambda answers true for a module that refuses the draw, so the negation means that no active
// module refused. A module without a validate hook cannot refuse.
bool ValidateModules(Context& context) {
    return !AnyActiveModule(context, [&](const Module& module) {
        return module.validate != nullptr && !module.validate(context);
    });
}

} // namespace

// Which NVEMU_DRAW entry points take their vertices from the arrays.
constexpr bool DrawsFromArrays(std::string_view name) {
    // "glRectf" and "glRectsv" give false, "glDrawArrays" gives true. Starting at position 0,
    // substr cannot throw even for a name shorter than six characters.
    return name.substr(0, 6) != "glRect";
}

// drawFromArrays is set before any module runs, so a validate hook can read it for the draw at
// hand. A false result means the caller must leave the host's draw out.
bool ValidateDraw(Context& context, bool fromArrays) {
    context.core.drawFromArrays = fromArrays;
    // A draw in a list compiled and executed: the host's list is closed while the layer sets
    // the host's state, so that none of it is compiled into the list.
    if (context.core.listMode == GL_COMPILE_AND_EXECUTE && !context.core.inBeginEnd) {
        ListDrawCompiled(context);
        // When the host's list could not be closed, the state set below is compiled into it. The
        // flag makes glCallList and glCallLists invalidate the modules' view of the host after
        // running lists.
        if (!SuspendHostList(context))
            context.core.listsTouchHost = true;
        // The result is held in a variable so that the list is resumed also when a module refuses
        // the draw; returning early would leave it suspended.
        bool valid = ValidateModules(context);
        ResumeHostList(context);
        return valid;
    }
    return ValidateModules(context);
}

// ---------------------------------------------------------------------------------------------
// The intercepted entry points, generated from entry_points.def.

namespace hooks {

namespace {

// GL_COMPILE_AND_EXECUTE passes, because the command takes effect now as well as being recorded.
bool Drawable(Context* context) {
    return context != nullptr && !context->core.inBeginEnd && context->core.listMode != GL_COMPILE;
}

// A called list runs now, inside Begin/End too, and is not being compiled.
bool Runs(Context* context) {
    return context != nullptr && context->core.listMode == 0;
}

// The host's tokens less the hidden ones, then the emulated extensions: built once per context.
void ComposeExtensions(Context& context, const char* host) {
    CoreState& core = context.core;
    std::string extensions;
    core.extensionList.clear();
    // Fills the joined string and the token list in step, so that glGetString, glGetStringi and
    // GL_NUM_EXTENSIONS agree. With "A B" from the host, B hidden and an emulated M, the string is
    // "A M" and the list holds A and M.
    auto add = [&core, &extensions](const char* token, std::size_t n) {
        if (!extensions.empty())
            extensions += ' ';
        extensions.append(token, n);
        core.extensionList.push_back(Intern(std::string(token, n)));
    };
    for (const char* p = host; *p;) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        if (end != p && !HiddenByKnob(p, static_cast<std::size_t>(end - p)))
            add(p, static_cast<std::size_t>(end - p));
        p = end;
    }
    for (int i = 0; i < kModuleCount; ++i)
        if (core.active[i])
            add(kModules[i]->extension, std::strlen(kModules[i]->extension));
    for (int i = 0; i < kCompanionSlots; ++i)
        if (core.companionActive[i])
            add(kCompanions[i].extension, std::strlen(kCompanions[i].extension));
    core.extensions = Intern(extensions);
    core.extensionsComposed = true;
}

// The extension list is the layer's only in compatibility contexts; elsewhere the host answers.
bool EnsureExtensions(Context& context) {
    if (!context.core.compatibility)
        return false;
    if (!context.core.extensionsComposed) {
        const GLubyte* host = NVEMU_HOST(glGetString)(GL_EXTENSIONS);
        // The context stays marked as not composed, so a later query asks the host again; this one
        // is left to the caller to forward.
        if (host == nullptr)
            return false;
        ComposeExtensions(context, reinterpret_cast<const char*>(host));
    }
    return true;
}

void MatrixChanged() {
    if (Context* context = tCurrent)
        ++context->core.matrixSerial;
}

// The one body behind the four typed queries. What the layer knows better than the host is
// answered first, then the active modules are asked, and the rest goes to the host's function of
// the same type through `slot`. Inside Begin/End and outside compatibility contexts the host
// answers everything.
template <typename T>
void Get(GLenum pname, T* params, ValueType type, void (*&slot)(GLenum, T*), const char* name) {
    Context* context = tCurrent;
    if (context != nullptr && context->core.compatibility && !context->core.inBeginEnd) {
        // The answer is what the application last asked for, which need not be what the host has
        // enabled while the module is active.
        if (pname == GL_FRAGMENT_PROGRAM_ARB && FragmentActive(*context)) {
            GLint enabled = context->fragmentProgram.appEnabled;
            StoreIntegers(type, params, &enabled, 1);
            return;
        }
        if (pname == GL_MAX_TEXTURE_UNITS) {
            GLint units = context->textureUnits;
            StoreIntegers(type, params, &units, 1);
            return;
        }
        // Must equal the length of the list glGetStringi indexes, or an application looping up to
        // this count would run past the end or miss names. If the list cannot be built, the query
        // falls through to the modules and the host.
        if (pname == GL_NUM_EXTENSIONS && EnsureExtensions(*context)) {
            GLint count = static_cast<GLint>(context->core.extensionList.size());
            StoreIntegers(type, params, &count, 1);
            return;
        }
        if (ActiveModuleHandles(*context, &Module::get, pname, type, params))
            return;
    }
    HostFunction(slot, name)(pname, params);
}

// For GL_FRAGMENT_PROGRAM_ARB the application's wish is noted first, but the call does not end
// there: the active modules are still offered the capability, and the host gets it if none of them
// takes it.
void Enable(GLenum cap, bool enable) {
    Context* context = tCurrent;
    if (context != nullptr && cap == GL_FRAGMENT_PROGRAM_ARB && FragmentActive(*context) &&
        !context->core.inBeginEnd)
        FragmentProgramApplicationEnable(*context, enable);
    if (context != nullptr && !context->core.inBeginEnd)
        if (ActiveModuleHandles(*context, &Module::enable, cap, enable))
            return;
    if (enable)
        NVEMU_HOST(glEnable)(cap);
    else
        NVEMU_HOST(glDisable)(cap);
}

// True when an active module took the array, in which case the host must not be told of it. Inside
// Begin/End no module is asked, so the host gets the call and reports its error.
bool ClientState(GLenum array, bool enable) {
    Context* context = tCurrent;
    return context != nullptr && !context->core.inBeginEnd &&
           ActiveModuleHandles(*context, &Module::clientState, array, enable);
}
bool EnableClientState(GLenum array) {
    return ClientState(array, true);
}
bool DisableClientState(GLenum array) {
    return ClientState(array, false);
}

// The texture environment's values are GLfloat or GLint.
template <typename T> constexpr ValueType kTexEnvType = ValueType::Integer;
// The primary template covers GLint, so this specialisation alone tells a GLfloat query apart; a
// third parameter type would be taken for an integer.
template <> constexpr ValueType kTexEnvType<GLfloat> = ValueType::Float;

// `scalar` tells the module that `params` points to one value, from glTexEnvf or glTexEnvi, and
// must not be read as the array the vector forms pass.
bool ModulesTexEnv(GLenum target, GLenum pname, ValueType type, const void* params, bool scalar) {
    Context* context = tCurrent;
    if (context == nullptr || context->core.inBeginEnd)
        return false;
    return ActiveModuleHandles(*context, &Module::texEnv, target, pname, type, params, scalar);
}

template <typename T> bool GetTexEnv(GLenum target, GLenum pname, T* params) {
    Context* context = tCurrent;
    if (context == nullptr || context->core.inBeginEnd)
        return false;
    return ActiveModuleHandles(*context, &Module::getTexEnv, target, pname, kTexEnvType<T>,
                               static_cast<void*>(params));
}

// Tells each active module that the host may no longer hold what the module last set, so that it
// does not rely on it at the next draw.
void InvalidateHost(Context& context) {
    EachActiveModule(context, &Module::invalidateHost);
}

// A push of one of the host's attribute stacks, mirrored while the mirror has room (an overflow
// is the host's to report): `save` keeps the core's own part at the entry's index, then the
// modules save theirs of the `mask` state.
template <typename Save>
void MirrorPush(Context& context, MirroredStack& stack, GLbitfield mask,
                void (*Module::*push)(Context&, GLbitfield), Save save) {
    if (stack.depth >= stack.limit)
        return;
    save(stack.depth);
    // `save` saw the index before the increment, and MirrorPop decrements before calling
    // `restore`, so both work on the same entry: at depth 2 a push fills entry 2 and leaves 3, and
    // the pop returns to 2 and reads it.
    stack.masks[stack.depth++] = mask;
    EachActiveModule(context, push, mask);
}

// The matching pop, when the mirror has an entry: `restore` gets the core's part back from the
// popped mask and index, then the modules restore theirs. True when an entry was popped (the
// host's state is then no longer the one the layer set).
template <typename Restore>
bool MirrorPop(Context& context, MirroredStack& stack, void (*Module::*pop)(Context&, GLbitfield),
               Restore restore) {
    // An empty mirror leaves a pop to the host alone, which reports the underflow if its own stack
    // is empty too.
    if (stack.depth == 0)
        return false;
    GLbitfield mask = stack.masks[--stack.depth];
    restore(mask, stack.depth);
    EachActiveModule(context, pop, mask);
    return true;
}

// Runs after the host has switched. Finds or creates the Context, moves the count from the old one
// to the new, and sets tCurrent; a null handle releases the context and leaves the thread with
// none.
void MadeCurrent(GLXContext glx) {
    Context* previous = tCurrent;
    Context* next = nullptr;
    bool created = false;
    {
        std::lock_guard<std::mutex> lock(ContextsMutex());
        if (glx != nullptr) {
            std::unique_ptr<Context>& slot = Contexts()[glx];
            if (!slot) {
                slot.reset(new Context);
                slot->glxContext = glx;
                // A group noted at creation is adopted. If there is none, the context's own
                // program objects are entered in the map, so that a context created later to share
                // with this one finds them there.
                std::shared_ptr<ProgramObjects>& group = ShareGroups()[glx];
                if (!group)
                    group = slot->vertexProgram.objects;
                slot->vertexProgram.objects = group;
                created = true;
            }
            next = slot.get();
        }
        // Making the already current context current again changes neither count and later
        // invalidates nothing.
        if (next != previous) {
            if (next != nullptr)
                ++next->core.currentCount;
            // The context was destroyed while still current and has already left the map, so the
            // last thread to release it must free it here.
            if (previous != nullptr && --previous->core.currentCount == 0 &&
                previous->core.destroyed)
                delete previous;
        }
        tCurrent = next;
    }
    // Done outside the lock, so that host queries and the modules' initialise hooks do not hold up
    // other threads, and after tCurrent is set, so that code which asks for the current context
    // finds this one.
    if (created)
        InitialiseContext(*next);
    if (next != nullptr && next != previous)
        InvalidateHost(*next);
}

} // namespace

const GLubyte* glGetString(GLenum name) {
    Context* context = tCurrent;
    if (context == nullptr || name != GL_EXTENSIONS || context->core.inBeginEnd ||
        !EnsureExtensions(*context))
        return NVEMU_HOST(glGetString)(name);
    return reinterpret_cast<const GLubyte*>(context->core.extensions);
}

const GLubyte* glGetStringi(GLenum name, GLuint index) {
    Context* context = tCurrent;
    if (context != nullptr && name == GL_EXTENSIONS && !context->core.inBeginEnd &&
        EnsureExtensions(*context)) {
        // The index runs over the composed list, not the host's: with three names in it, index 3
        // is GL_INVALID_VALUE even where the host itself has more.
        if (index < context->core.extensionList.size())
            return reinterpret_cast<const GLubyte*>(context->core.extensionList[index]);
        SetError(GL_INVALID_VALUE);
        return nullptr;
    }
    return NVEMU_HOST(glGetStringi)(name, index);
}

void glGetBooleanv(GLenum pname, GLboolean* params) {
    Get(pname, params, ValueType::Boolean, host::glGetBooleanv, "glGetBooleanv");
}
void glGetIntegerv(GLenum pname, GLint* params) {
    Get(pname, params, ValueType::Integer, host::glGetIntegerv, "glGetIntegerv");
}
void glGetFloatv(GLenum pname, GLfloat* params) {
    Get(pname, params, ValueType::Float, host::glGetFloatv, "glGetFloatv");
}
void glGetDoublev(GLenum pname, GLdouble* params) {
    Get(pname, params, ValueType::Double, host::glGetDoublev, "glGetDoublev");
}

void glEnable(GLenum cap) {
    // The recorded closure calls the exported ::glEnable and not the hook's inner function, so
    // when the list runs the command takes the full path again and is judged by the state of that
    // moment.
    if (ListCompiling(tCurrent) && TakeIntoList(*tCurrent, [cap] { ::glEnable(cap); }))
        return;
    Enable(cap, true);
}
void glDisable(GLenum cap) {
    if (ListCompiling(tCurrent) && TakeIntoList(*tCurrent, [cap] { ::glDisable(cap); }))
        return;
    Enable(cap, false);
}

// Answers in the order Enable works: the application's own fragment program flag, then the active
// modules, then the host. `result` counts only when a module says it handled the capability.
GLboolean glIsEnabled(GLenum cap) {
    Context* context = tCurrent;
    if (context != nullptr && cap == GL_FRAGMENT_PROGRAM_ARB && FragmentActive(*context) &&
        !context->core.inBeginEnd)
        return context->fragmentProgram.appEnabled ? GL_TRUE : GL_FALSE;
    GLboolean result = GL_FALSE;
    if (context != nullptr && !context->core.inBeginEnd &&
        ActiveModuleHandles(*context, &Module::isEnabled, cap, &result))
        return result;
    return NVEMU_HOST(glIsEnabled)(cap);
}

// Each glTexEnv form is taken into the list being compiled (an array copied now, as the
// application may change it before the list runs), else offered to the modules, else the host's.
void glTexEnvf(GLenum target, GLenum pname, GLfloat param) {
    if (ListCompiling(tCurrent) &&
        TakeIntoList(*tCurrent, [=] { ::glTexEnvf(target, pname, param); }))
        return;
    // No is the answer when no module wants the parameter or none may be asked, inside Begin/End
    // for instance; the host then gets the call as the application made it.
    if (!ModulesTexEnv(target, pname, ValueType::Float, &param, true))
        NVEMU_HOST(glTexEnvf)(target, pname, param);
}
void glTexEnvfv(GLenum target, GLenum pname, const GLfloat* params) {
    if (ListCompiling(tCurrent) && TakeIntoList(*tCurrent, [=, v = TexEnvValues(pname, params)] {
            ::glTexEnvfv(target, pname, v.data());
        }))
        return;
    if (!ModulesTexEnv(target, pname, ValueType::Float, params, false))
        NVEMU_HOST(glTexEnvfv)(target, pname, params);
}
void glTexEnvi(GLenum target, GLenum pname, GLint param) {
    if (ListCompiling(tCurrent) &&
        TakeIntoList(*tCurrent, [=] { ::glTexEnvi(target, pname, param); }))
        return;
    if (!ModulesTexEnv(target, pname, ValueType::Integer, &param, true))
        NVEMU_HOST(glTexEnvi)(target, pname, param);
}
void glTexEnviv(GLenum target, GLenum pname, const GLint* params) {
    if (ListCompiling(tCurrent) && TakeIntoList(*tCurrent, [=, v = TexEnvValues(pname, params)] {
            ::glTexEnviv(target, pname, v.data());
        }))
        return;
    if (!ModulesTexEnv(target, pname, ValueType::Integer, params, false))
        NVEMU_HOST(glTexEnviv)(target, pname, params);
}

// Returns one error per call: the layer's pending one first, and the host's on the following call.
// An application that loops until GL_NO_ERROR therefore sees both.
GLenum glGetError() {
    Context* context = tCurrent;
    if (context != nullptr && context->error != GL_NO_ERROR) {
        GLenum error = context->error;
        context->error = GL_NO_ERROR;
        return error;
    }
    return NVEMU_HOST(glGetError)();
}

void glPushAttrib(GLbitfield mask) {
    Context* context = tCurrent;
    // The attribute stack also carries the list base (GL_LIST_BIT), so pushes and pops are noted
    // beside glListBase and the list calls; the note is made whatever the mask is.
    ListBaseUsedInDefinition(context);
    if (ListCompiling(context) && TakeIntoList(*context, [mask] { ::glPushAttrib(mask); }))
        return;
    // Overflow, Begin/End and list compilation are the host's to report; only pushes that
    // happen now are mirrored.
    if (Drawable(context))
        MirrorPush(*context, context->core.attribs, mask, &Module::pushAttrib, [context](int at) {
            context->fragmentProgram.savedAppEnabled[at] = context->fragmentProgram.appEnabled;
        });
    NVEMU_HOST(glPushAttrib)(mask);
}

void glPopAttrib() {
    Context* context = tCurrent;
    ListBaseUsedInDefinition(context);
    if (ListCompiling(context) && TakeIntoList(*context, [] { ::glPopAttrib(); }))
        return;
    // appEnabled is saved at every mirrored push but restored only when the mask held
    // GL_ENABLE_BIT, as GL does with its own flags: after a push of GL_FOG_BIT alone, a change to
    // it outlives the pop.
    auto restoreAppEnabled = [context](GLbitfield mask, int at) {
        if (mask & GL_ENABLE_BIT)
            context->fragmentProgram.appEnabled = context->fragmentProgram.savedAppEnabled[at];
    };
    bool mirrored = Drawable(context) && MirrorPop(*context, context->core.attribs,
                                                   &Module::popAttrib, restoreAppEnabled);
    NVEMU_HOST(glPopAttrib)();
    // Has to wait for the host's pop, because that is what overwrites the state the layer had set.
    // A pop that was not mirrored skips this.
    if (mirrored)
        InvalidateHost(*context);
}

// GL runs client attribute commands at once even while a list is compiled, so there is no step
// that takes them into a list, and only Begin/End keeps them from being mirrored.
void glPushClientAttrib(GLbitfield mask) {
    Context* context = tCurrent;
    if (context != nullptr && !context->core.inBeginEnd)
        MirrorPush(*context, context->core.clientAttribs, mask, &Module::pushClientAttrib,
                   [](int) {});
    NVEMU_HOST(glPushClientAttrib)(mask);
}

void glPopClientAttrib() {
    Context* context = tCurrent;
    bool mirrored = context != nullptr && !context->core.inBeginEnd &&
                    MirrorPop(*context, context->core.clientAttribs, &Module::popClientAttrib,
                              [](GLbitfield, int) {});
    NVEMU_HOST(glPopClientAttrib)();
    if (mirrored)
        InvalidateHost(*context);
}

void glBegin(GLenum mode) {
    Context* context = tCurrent;
    if (Drawable(context)) {
        if (!ValidateDraw(*context)) {
            // The host never sees this glBegin. inBeginEnd stays false, and the flag makes glEnd
            // and glArrayElement drop their calls as well, so that the host gets no glEnd without
            // its glBegin.
            context->core.beginSkipped = true;
            return;
        }
        NoteListBaseAtBegin(*context);
        // Set only after validation, which needs to change state on the host, and GL refuses most
        // state changes between glBegin and glEnd.
        context->core.inBeginEnd = true;
    } else if (context != nullptr && context->core.listMode == GL_COMPILE) {
        // Nothing is drawn while a list is only compiled, so no module validates; the flag is
        // still set, for the commands that follow are compiled between glBegin and glEnd.
        context->core.inBeginEnd = true;
        ListDrawCompiled(*context);
    }
    NVEMU_HOST(glBegin)(mode);
}

void glEnd() {
    Context* context = tCurrent;
    if (context != nullptr) {
        // Ends the skipped pair without a host call and clears the flag, so that the next glBegin
        // is judged afresh.
        if (context->core.beginSkipped) {
            context->core.beginSkipped = false;
            return;
        }
        context->core.inBeginEnd = false;
    }
    NVEMU_HOST(glEnd)();
}

void glArrayElement(GLint i) {
    Context* context = tCurrent;
    if (context != nullptr && context->core.beginSkipped)
        return;
    // Between glBegin and glEnd Drawable is false, and the validation glBegin made stands for all
    // the elements; only a call outside the pair is validated here.
    if (Drawable(context) && !ValidateDraw(*context))
        return;
    NVEMU_HOST(glArrayElement)(i);
}

void glCallList(GLuint list) {
    Context* context = tCurrent;
    ListBaseUsedInDefinition(context);
    // While the layer is compiling a list, the call may become part of that list; otherwise a list
    // the layer recorded may be run by CallRecordedList. When neither takes the call it goes on to
    // the host's list below.
    if (ListCompiling(context) ? TakeListCallIntoList(*context, list)
                               : Runs(context) && CallRecordedList(*context, list))
        return;
    if (context != nullptr && context->core.listMode == GL_COMPILE)
        ListDrawCompiled(*context);
    // The list may draw, and the layer cannot step in while the host runs it, so the host has to
    // be brought up to date beforehand.
    if (Drawable(context) && !ValidateDraw(*context))
        return;
    NVEMU_HOST(glCallList)(list);
    // The list may have held matrix commands, which run inside the host and do not pass the
    // exported functions that move the serial.
    MatrixChanged();
    // Lists built while the layer set host state may set it again when called.
    if (context != nullptr && context->core.listsTouchHost)
        InvalidateHost(*context);
}

void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    Context* context = tCurrent;
    ListBaseUsedInDefinition(context);
    if (ListCompiling(context) ? TakeListCallsIntoList(*context, n, type, lists)
                               : Runs(context) && CallRecordedLists(*context, n, type, lists))
        return;
    if (context != nullptr && context->core.listMode == GL_COMPILE)
        ListDrawCompiled(*context);
    if (Drawable(context) && !ValidateDraw(*context))
        return;
    // A true result means the lists have already been called in another form, and the host must
    // not be given them a second time.
    if (context == nullptr || !TryRebasedCallLists(*context, n, type, lists))
        NVEMU_HOST(glCallLists)(n, type, lists);
    MatrixChanged();
    // Lists built while the layer set host state may set it again when called.
    if (context != nullptr && context->core.listsTouchHost)
        InvalidateHost(*context);
}

void glNewList(GLuint list, GLenum mode) {
    NVEMU_HOST(glNewList)(list, mode);
    Context* context = tCurrent;
    // The host answers list 0 and any other mode with an error and opens no list, so listMode must
    // keep its value. The records are begun only from mode 0, that is, when no list was open
    // before.
    if (context != nullptr && list != 0 && (mode == GL_COMPILE || mode == GL_COMPILE_AND_EXECUTE)) {
        if (context->core.listMode == 0) {
            ListDefinitionBegins(context, list);
            ListBegun(*context, list, mode);
        }
        context->core.listMode = mode;
    }
}

void glEndList() {
    NVEMU_HOST(glEndList)();
    if (Context* context = tCurrent) {
        // listMode is cleared last: both calls before it still run with the mode the list was
        // opened in, and ListEnded is left out if no list was open.
        ListDefinitionEnds(context);
        if (context->core.listMode != 0)
            ListEnded(*context);
        context->core.listMode = 0;
    }
}

GLuint glGenLists(GLsizei range) {
    // The host goes first, as the names to note are the ones it returns.
    GLuint first = NVEMU_HOST(glGenLists)(range);
    ListsGenerated(tCurrent, first, range);
    return first;
}

void glDeleteLists(GLuint list, GLsizei range) {
    if (Context* context = tCurrent)
        ListRecordsDeleted(*context, list, range);
    NVEMU_HOST(glDeleteLists)(list, range);
    ListsDeleted(tCurrent, list, range);
}

void glListBase(GLuint base) {
    ListBaseUsedInDefinition(tCurrent);
    NVEMU_HOST(glListBase)(base);
}

void glMatrixMode(GLenum mode) {
    Context* context = tCurrent;
    if (context != nullptr)
        AnyActiveModule(*context, [&](const Module& module) {
            if (module.matrixMode != nullptr)
                mode = module.matrixMode(*context, mode);
            return false;
        });
    NVEMU_HOST(glMatrixMode)(mode);
}

// Declared ahead because its definition needs kLayerProcs, and that table takes the addresses of
// the exported functions generated further down.
__GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name);

__GLXextFuncPtr glXGetProcAddress(const GLubyte* name) {
    return glXGetProcAddressARB(name);
}

Bool glXMakeCurrent(Display* display, GLXDrawable drawable, GLXContext context) {
    Bool ok = NVEMU_HOST(glXMakeCurrent)(display, drawable, context);
    // A failed switch leaves the previous context current in GLX, so tCurrent must not move
    // either.
    if (ok)
        MadeCurrent(context);
    return ok;
}

Bool glXMakeContextCurrent(Display* display, GLXDrawable draw, GLXDrawable read,
                           GLXContext context) {
    Bool ok = NVEMU_HOST(glXMakeContextCurrent)(display, draw, read, context);
    if (ok)
        MadeCurrent(context);
    return ok;
}

namespace {

void ForgetContext(GLXContext glx) {
    ListsContextDestroyed(glx);
    std::lock_guard<std::mutex> lock(ContextsMutex());
    // Drops only this handle's reference to the program objects; contexts that share them keep
    // them alive through their own.
    ShareGroups().erase(glx);
    auto found = Contexts().find(glx);
    if (found == Contexts().end())
        return;
    // Ownership is taken from the map before the entry is erased, or erasing would free a context
    // some thread still uses. While the count is above 0 the context is only marked, and
    // MadeCurrent frees it when the last thread lets go.
    Context* context = found->second.release();
    Contexts().erase(found);
    if (context->core.currentCount > 0)
        context->core.destroyed = true;
    else
        delete context;
}

} // namespace

void glXDestroyContext(Display* display, GLXContext glx) {
    // Our records go first: once the host has freed the context, another thread may be handed its
    // address for a new one, whose records must not be the ones erased here.
    ForgetContext(glx);
    NVEMU_HOST(glXDestroyContext)(display, glx);
}

} // namespace hooks

} // namespace nvemu

// The exported entry points.
#define NVEMU_HOOK(ret, name, params, args)                                                        \
    NVEMU_EXPORT ret name params {                                                                 \
        return nvemu::hooks::name args;                                                            \
    }
// A draw being compiled only is noted and passed on without validation; one that runs now is
// validated and, if refused, dropped whole. The row's name, as text, tells ValidateDraw where the
// vertices come from: glRectf yields false, glDrawArrays true. Inside Begin/End the call goes
// straight to the host.
#define NVEMU_DRAW(name, params, args)                                                             \
    NVEMU_EXPORT void name params {                                                                \
        nvemu::Context* context = nvemu::CurrentContext();                                         \
        if (context != nullptr && context->core.listMode == GL_COMPILE)                            \
            nvemu::ListDrawCompiled(*context);                                                     \
        if (context != nullptr && !context->core.inBeginEnd &&                                     \
            context->core.listMode != GL_COMPILE &&                                                \
            !nvemu::ValidateDraw(*context, nvemu::DrawsFromArrays(#name)))                         \
            return;                                                                                \
        NVEMU_HOST(name) args;                                                                     \
    }
// The serial moves after the host's matrix has changed. It moves while a list is compiled as well,
// which costs no more than working out a kept result again.
#define NVEMU_MATRIX(name, params, args)                                                           \
    NVEMU_EXPORT void name params {                                                                \
        NVEMU_HOST(name) args;                                                                     \
        if (nvemu::Context* context = nvemu::CurrentContext())                                     \
            ++context->core.matrixSerial;                                                          \
    }
// The modules' rasterPos hooks run before the host's call, so that whatever they set on the host
// already applies when the position is processed. A call that is only compiled, or made inside
// Begin/End, skips them.
#define NVEMU_RASTER(name, params, args)                                                           \
    NVEMU_EXPORT void name params {                                                                \
        nvemu::Context* context = nvemu::CurrentContext();                                         \
        if (context != nullptr && !context->core.inBeginEnd &&                                     \
            context->core.listMode != GL_COMPILE)                                                  \
            nvemu::EachActiveModule(*context, &nvemu::Module::rasterPos);                          \
        NVEMU_HOST(name) args;                                                                     \
    }
// `target` is not a macro parameter: it refers to the function's own argument, so a row using this
// form must have a parameter of exactly that name.
#define NVEMU_BOUND_PROGRAM(name, params, args)                                                    \
    NVEMU_EXPORT void name params {                                                                \
        nvemu::hooks::BeforeBoundProgramCall(target);                                              \
        NVEMU_HOST(name) args;                                                                     \
    }
// `handler args` becomes a call with the row's argument list: handler EnableClientState with args
// (array) expands to nvemu::hooks::EnableClientState(array). It returns true when the host is to
// be left out.
#define NVEMU_UNLESS_HANDLED(name, params, args, handler)                                          \
    NVEMU_EXPORT void name params {                                                                \
        if (!nvemu::hooks::handler args)                                                           \
            NVEMU_HOST(name) args;                                                                 \
    }
#include "../tables/entry_points.def"

namespace nvemu {
namespace {

// Reads the same table again, this time as pairs of name and address. `::name` picks the exported
// function and not the hook in nvemu::hooks, so a pointer obtained by name behaves like a linked
// call. The null name ends the searches over it.
const ProcEntry kLayerProcs[] = {
#define NVEMU_HOOK(ret, name, params, args) {#name, reinterpret_cast<void (*)()>(&::name)},
#define NVEMU_DRAW(name, params, args) {#name, reinterpret_cast<void (*)()>(&::name)},
#define NVEMU_MATRIX(name, params, args) {#name, reinterpret_cast<void (*)()>(&::name)},
#define NVEMU_RASTER(name, params, args) {#name, reinterpret_cast<void (*)()>(&::name)},
#include "../tables/entry_points.def"
    {nullptr, nullptr}};

} // namespace

namespace hooks {

// Searches the active modules, the active companions, the layer's own functions and then the host,
// and returns the first match. A null name gives null without asking the host.
__GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
    const char* text = reinterpret_cast<const char*>(name);
    if (text == nullptr)
        return nullptr;
    Context* context = tCurrent;
    for (int i = 0; i < kModuleCount; ++i) {
        // An application may ask before it has a current context, when what the host offers is not
        // known; then everything the user has not hidden is looked up.
        bool active =
            context != nullptr ? context->core.active[i] : !HiddenByKnob(kModules[i]->extension);
        if (!active)
            continue;
        for (const ProcEntry* entry = kModules[i]->procs; entry->name != nullptr; ++entry)
            if (std::strcmp(entry->name, text) == 0) {
                // The exported symbol: it also takes the command into a list being compiled.
                void (*exported)() = ExportedNvEntryPoint(text);
                return exported != nullptr ? exported : entry->function;
            }
    }
    for (int i = 0; i < kCompanionSlots; ++i) {
        bool active = context != nullptr ? context->core.companionActive[i]
                                         : !HiddenByKnob(kCompanions[i].extension);
        if (!active)
            continue;
        for (const ProcEntry* entry = kCompanions[i].procs; entry->name != nullptr; ++entry)
            if (std::strcmp(entry->name, text) == 0) {
                // The exported symbol is preferred here as for the modules above; the companion's
                // own function serves when there is none of that name.
                void (*exported)() = ExportedNvEntryPoint(text);
                return exported != nullptr ? exported : entry->function;
            }
    }
    // Comes before the host so that an application fetching glEnable, say, by name is still
    // intercepted.
    for (const ProcEntry* entry = kLayerProcs; entry->name != nullptr; ++entry)
        if (std::strcmp(entry->name, text) == 0)
            return entry->function;
    // Names of inactive modules end up here too, so an extension left to the host is served by the
    // host's own functions.
    return NVEMU_HOST(glXGetProcAddressARB)(name);
}

} // namespace hooks
} // namespace nvemu

// Counter names are matched exactly, spaces included, as in "rebased calls". A null or unknown
// name returns 0, which a caller cannot tell from a counter that stands at 0.
NVEMU_EXPORT unsigned long nvemu_stats(const char* counter) {
    if (counter != nullptr && std::strcmp(counter, "compilations") == 0)
        return nvemu::gCompilations.load();
    if (counter != nullptr && std::strcmp(counter, "rebased calls") == 0)
        return nvemu::RebasedCalls();
    if (counter != nullptr && std::strcmp(counter, "projective units") == 0)
        return nvemu::CurrentProjectiveUnits();
    return 0;
}
