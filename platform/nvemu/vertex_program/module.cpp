#include "module.h"

#include "../core/companions.h"
#include "../core/layer.h"
#include "../core/modules.h"
#include "evaluator_hooks.h"
#include "interpreter.h"
#include "matrix.h"
#include "translator.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace nvemu {

namespace {

// The host functions the emulation drives, resolved once per process.
struct Host {
    PFNGLGENPROGRAMSARBPROC genPrograms = nullptr;
    PFNGLDELETEPROGRAMSARBPROC deletePrograms = nullptr;
    PFNGLBINDPROGRAMARBPROC bindProgram = nullptr;
    PFNGLPROGRAMSTRINGARBPROC programString = nullptr;
    PFNGLPROGRAMENVPARAMETER4FVARBPROC envParameter = nullptr;
    PFNGLVERTEXATTRIB4FARBPROC vertexAttrib4f = nullptr;
    PFNGLGETVERTEXATTRIBFVARBPROC getVertexAttribfv = nullptr;
    PFNGLVERTEXATTRIBPOINTERARBPROC vertexAttribPointer = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYARBPROC enableArray = nullptr;
    PFNGLDISABLEVERTEXATTRIBARRAYARBPROC disableArray = nullptr;
    PFNGLGETVERTEXATTRIBIVARBPROC getVertexAttribiv = nullptr;
    PFNGLGETVERTEXATTRIBPOINTERVARBPROC getVertexAttribPointerv = nullptr;
    PFNGLGETPROGRAMIVARBPROC getProgramiv = nullptr;
    PFNGLGETPROGRAMSTRINGARBPROC getProgramString = nullptr;
    PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
    PFNGLMULTITEXCOORD4FARBPROC multiTexCoord4f = nullptr;
    PFNGLSECONDARYCOLOR3FPROC secondaryColor3f = nullptr;
    PFNGLFOGCOORDFPROC fogCoordf = nullptr;
    void (*enable)(GLenum) = nullptr;
    void (*disable)(GLenum) = nullptr;
    void (*getIntegerv)(GLenum, GLint*) = nullptr;
    void (*getFloatv)(GLenum, GLfloat*) = nullptr;
    const GLubyte* (*getString)(GLenum) = nullptr;
    GLenum (*getError)() = nullptr;
    GLboolean (*isEnabled)(GLenum) = nullptr;
    void (*matrixMode)(GLenum) = nullptr;
    void (*vertex4f)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void (*normal3f)(GLfloat, GLfloat, GLfloat) = nullptr;
    void (*color4f)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
};

const Host& H() {
    static const Host host = [] {
        Host h;
        LoadHostProc(h.genPrograms, "glGenProgramsARB");
        LoadHostProc(h.deletePrograms, "glDeleteProgramsARB");
        LoadHostProc(h.bindProgram, "glBindProgramARB");
        LoadHostProc(h.programString, "glProgramStringARB");
        LoadHostProc(h.envParameter, "glProgramEnvParameter4fvARB");
        LoadHostProc(h.vertexAttrib4f, "glVertexAttrib4fARB");
        LoadHostProc(h.getVertexAttribfv, "glGetVertexAttribfvARB");
        LoadHostProc(h.vertexAttribPointer, "glVertexAttribPointerARB");
        LoadHostProc(h.enableArray, "glEnableVertexAttribArrayARB");
        LoadHostProc(h.disableArray, "glDisableVertexAttribArrayARB");
        LoadHostProc(h.getVertexAttribiv, "glGetVertexAttribivARB");
        LoadHostProc(h.getVertexAttribPointerv, "glGetVertexAttribPointervARB");
        LoadHostProc(h.getProgramiv, "glGetProgramivARB");
        LoadHostProc(h.getProgramString, "glGetProgramStringARB");
        LoadHostProc(h.activeTexture, "glActiveTexture");
        LoadHostProc(h.multiTexCoord4f, "glMultiTexCoord4f");
        LoadHostProc(h.secondaryColor3f, "glSecondaryColor3f");
        LoadHostProc(h.fogCoordf, "glFogCoordf");
        LoadHostProc(h.enable, "glEnable");
        LoadHostProc(h.disable, "glDisable");
        LoadHostProc(h.getIntegerv, "glGetIntegerv");
        LoadHostProc(h.getFloatv, "glGetFloatv");
        LoadHostProc(h.getString, "glGetString");
        LoadHostProc(h.getError, "glGetError");
        LoadHostProc(h.isEnabled, "glIsEnabled");
        LoadHostProc(h.matrixMode, "glMatrixMode");
        LoadHostProc(h.vertex4f, "glVertex4f");
        LoadHostProc(h.normal3f, "glNormal3f");
        LoadHostProc(h.color4f, "glColor4f");
        return h;
    }();
    return host;
}

// Serial numbers of loaded programs, unique across contexts so that keys never collide.
std::uint32_t NextSerial() {
    static std::uint32_t serial = 0;
    return __atomic_add_fetch(&serial, 1, __ATOMIC_RELAXED);
}

// The current context with the emulation active, or null (the caller then does nothing).
Context* Active() {
    Context* context = CurrentContext();
    if (context == nullptr || !context->core.active[kVertexSlot])
        return nullptr;
    return context;
}

// The current context for a call that is not allowed between Begin and End.
Context* OutsideBeginEnd() {
    Context* context = Active();
    if (context != nullptr && context->core.inBeginEnd) {
        SetError(GL_INVALID_OPERATION);
        return nullptr;
    }
    return context;
}

// The same for a call taking a count of names: a negative count is GL_INVALID_VALUE.
Context* OutsideBeginEndWithCount(GLsizei n) {
    Context* context = OutsideBeginEnd();
    if (context != nullptr && n < 0) {
        SetError(GL_INVALID_VALUE);
        return nullptr;
    }
    return context;
}

VertexProgramState& S(Context& context) {
    return context.vertexProgram;
}

using ProgramPointer = std::shared_ptr<const VertexProgramObject>;

// The program object `id` of the context's share group, or null.
ProgramPointer FindProgram(VertexProgramState& s, GLuint id) {
    std::lock_guard<std::mutex> lock(s.objects->mutex);
    auto found = s.objects->programs.find(id);
    return found == s.objects->programs.end() ? nullptr : found->second;
}

bool Named(VertexProgramState& s, const std::unordered_set<GLuint> ProgramObjects::*set,
           GLuint id) {
    std::lock_guard<std::mutex> lock(s.objects->mutex);
    return ((*s.objects).*set).count(id) != 0;
}

// Looks the bound name up again when it or the share group's programs changed.
void LookUpBound(VertexProgramState& s) {
    std::uint32_t generation = s.objects->generation.load(std::memory_order_acquire);
    if (s.lookedUp == s.bound && s.lookedUpGeneration == generation)
        return;
    ProgramPointer object = FindProgram(s, s.bound);
    s.lookedUpNv = object != nullptr && object->target == GL_VERTEX_PROGRAM_NV ? object : nullptr;
    s.lookedUpArb = Named(s, &ProgramObjects::arbVertex, s.bound);
    s.lookedUp = s.bound;
    s.lookedUpGeneration = generation;
}

// The bound program when it is an NV vertex program, else null.
const ProgramPointer& BoundNvProgram(VertexProgramState& s) {
    LookUpBound(s);
    return s.lookedUpNv;
}

// True when the bound program is an ARB vertex program of the application's.
bool BoundArbProgram(VertexProgramState& s) {
    LookUpBound(s);
    return s.lookedUpArb;
}

void Changed(ProgramObjects& objects) {
    objects.generation.fetch_add(1, std::memory_order_release);
}

void MarkDirty(VertexProgramState& s, int index) {
    s.parametersDirty[index / 64] |= 1ull << (index % 64);
}

bool Tracked(const VertexProgramState& s, int index) {
    return s.tracked[index / 4].matrix != GL_NONE;
}

// ---------------------------------------------------------------------------------------------
// Tracked matrices

void ReadHostMatrix(Context& context, GLenum matrix, float* out) {
    const Host& h = H();
    if (matrix == GL_MODELVIEW) {
        h.getFloatv(GL_MODELVIEW_MATRIX, out);
    } else if (matrix == GL_PROJECTION) {
        h.getFloatv(GL_PROJECTION_MATRIX, out);
    } else if (matrix == GL_MODELVIEW_PROJECTION_NV) {
        float mv[16], p[16];
        h.getFloatv(GL_MODELVIEW_MATRIX, mv);
        h.getFloatv(GL_PROJECTION_MATRIX, p);
        vp::MultiplyMatrix(p, mv, out);
    } else if (matrix == GL_COLOR) {
        h.getFloatv(GL_COLOR_MATRIX, out);
    } else if (matrix >= GL_TEXTURE0 && matrix < GL_TEXTURE0 + 32u) {
        GLint active = GL_TEXTURE0;
        h.getIntegerv(GL_ACTIVE_TEXTURE, &active);
        if (static_cast<GLenum>(active) != matrix)
            h.activeTexture(matrix);
        h.getFloatv(GL_TEXTURE_MATRIX, out);
        if (static_cast<GLenum>(active) != matrix)
            h.activeTexture(static_cast<GLenum>(active));
    } else if (matrix >= GL_MATRIX0_NV && matrix <= GL_MATRIX7_NV) {
        GLint mode = GL_MODELVIEW;
        h.getIntegerv(GL_MATRIX_MODE, &mode);
        h.matrixMode(GL_MATRIX0_ARB + (matrix - GL_MATRIX0_NV));
        h.getFloatv(GL_CURRENT_MATRIX_ARB, out);
        h.matrixMode(static_cast<GLenum>(mode));
    }
    (void)context;
}

void RefreshTracked(Context& context) {
    VertexProgramState& s = S(context);
    if (!s.anyTracked || s.trackedSerial == context.core.matrixSerial)
        return;
    s.trackedSerial = context.core.matrixSerial;
    for (int slot = 0; slot < kTrackedMatrices; ++slot) {
        const TrackedMatrix& t = s.tracked[slot];
        if (t.matrix == GL_NONE)
            continue;
        float m[16];
        ReadHostMatrix(context, t.matrix, m);
        if (t.transform == GL_INVERSE_NV || t.transform == GL_INVERSE_TRANSPOSE_NV)
            vp::InvertMatrix(m, m);
        if (t.transform == GL_TRANSPOSE_NV || t.transform == GL_INVERSE_TRANSPOSE_NV)
            vp::TransposeMatrix(m, m);
        float rows[16];
        vp::MatrixRows(m, rows);
        float* target = s.parameters[slot * 4];
        if (std::memcmp(target, rows, sizeof rows) != 0) {
            std::memcpy(target, rows, sizeof rows);
            for (int i = 0; i < 4; ++i)
                MarkDirty(s, slot * 4 + i);
        }
    }
}

void UploadParameters(VertexProgramState& s) {
    for (int word = 0; word < 2; ++word) {
        std::uint64_t bits = s.parametersDirty[word];
        while (bits != 0) {
            int bit = __builtin_ctzll(bits);
            bits &= bits - 1;
            int index = word * 64 + bit;
            if (index < vp::kParameters)
                H().envParameter(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(index),
                                 s.parameters[index]);
        }
        s.parametersDirty[word] = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Draw-time validation

GLuint Compile(const std::string& text) {
    const Host& h = H();
    GLuint name = 0;
    h.genPrograms(1, &name);
    h.bindProgram(GL_VERTEX_PROGRAM_ARB, name);
    h.programString(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                    static_cast<GLsizei>(text.size()), text.data());
    CountCompilation();
    GLint position = -1;
    h.getIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position != -1) {
        // A failure here is the layer's own fault: say so once, and keep the host's error out
        // of the application's way.
        std::fprintf(stderr, "nvemu: the host rejected a translated vertex program at %d: %s\n",
                     position, h.getString(GL_PROGRAM_ERROR_STRING_ARB));
        h.getError();
        h.deletePrograms(1, &name);
        return 0;
    }
    return name;
}

VertexProgramKey KeyFor(const VertexProgramState& s, const VertexProgramObject& object) {
    VertexProgramKey key{};
    key.serial = object.serial;
    // Only attributes whose name differs between the two readings shape the text.
    key.genericAttributes =
        static_cast<std::uint16_t>(s.arraysEnabled & object.program.attributesRead & 0xFF3C);
    key.textureCoordinates = static_cast<std::uint8_t>(s.textureCoordinates);
    return key;
}

// Compiles the variant `key` of `object` (leaving it bound on the host) and caches it.
GLuint CompileFor(VertexProgramState& s, const VertexProgramObject& object,
                  const VertexProgramKey& key) {
    vp::TranslateOptions options;
    options.textureCoordinates = s.textureCoordinates;
    options.genericAttributes = key.genericAttributes;
    return s.cache.Insert(key, Compile(vp::TranslateToArb(object.program, options)));
}

void SetHostArrays(VertexProgramState& s, std::uint16_t wanted) {
    const Host& h = H();
    for (int i = 0; i < vp::kAttributes; ++i) {
        std::uint16_t bit = static_cast<std::uint16_t>(1u << i);
        if ((s.hostGeneric ^ wanted) & bit) {
            if (wanted & bit)
                h.enableArray(static_cast<GLuint>(i));
            else
                h.disableArray(static_cast<GLuint>(i));
        }
    }
    s.hostGeneric = wanted;
}

// The application's own generic array enables, as the host has them before the layer takes over.
std::uint16_t HostArrayEnables() {
    std::uint16_t enables = 0;
    for (int i = 0; i < vp::kAttributes; ++i) {
        GLint on = 0;
        H().getVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &on);
        if (on)
            enables = static_cast<std::uint16_t>(enables | (1u << i));
    }
    return enables;
}

void RestoreArrays(VertexProgramState& s) {
    if (!s.arraysOverridden)
        return;
    SetHostArrays(s, s.appGeneric);
    s.arraysOverridden = false;
}

inline void SyncColorSum(VertexProgramState& s, bool wanted) {
    if (s.hostColorSumKnown && s.hostColorSum == wanted)
        return;
    if (wanted)
        H().enable(GL_COLOR_SUM);
    else
        H().disable(GL_COLOR_SUM);
    s.hostColorSum = wanted;
    s.hostColorSumKnown = true;
}

inline void SyncClipPlanes(VertexProgramState& s, std::uint8_t wanted) {
    if (s.hostClipPlanesKnown && s.hostClipPlanes == wanted)
        return;
    std::uint8_t change = s.hostClipPlanesKnown ? s.hostClipPlanes ^ wanted : 0xFF;
    for (int i = 0; i < s.clipPlanes; ++i)
        if (change & (1u << i)) {
            if (wanted & (1u << i))
                H().enable(GL_CLIP_PLANE0 + i);
            else
                H().disable(GL_CLIP_PLANE0 + i);
        }
    s.hostClipPlanes = wanted;
    s.hostClipPlanesKnown = true;
}

bool IsClipPlane(const VertexProgramState& s, GLenum cap) {
    return cap >= GL_CLIP_PLANE0 && cap < GL_CLIP_PLANE0 + static_cast<GLenum>(s.clipPlanes);
}

// Gives the host back the application's own state wherever running an NV program changed it:
// a program that never runs one sees the host's state untouched.
void RestoreApplicationState(Context& context) {
    VertexProgramState& s = S(context);
    if (s.bindingOverridden) {
        H().bindProgram(GL_VERTEX_PROGRAM_ARB, s.bound);
        s.bindingOverridden = false;
        s.hostValid = false;
    }
    if (s.enablesOverridden) {
        SyncColorSum(s, s.appColorSum);
        SyncClipPlanes(s, s.appClipPlanes);
        s.enablesOverridden = false;
    }
    RestoreArrays(s);
}

// Before an ARB call that acts on the bound program: the host's binding is the application's.
void EnsureApplicationBinding(VertexProgramState& s) {
    if (s.bindingOverridden) {
        H().bindProgram(GL_VERTEX_PROGRAM_ARB, s.bound);
        s.bindingOverridden = false;
        s.hostValid = false;
    }
}

void UploadChangedParameters(Context& context) {
    VertexProgramState& s = S(context);
    RefreshTracked(context);
    if (s.parametersDirty[0] | s.parametersDirty[1])
        UploadParameters(s);
}

bool Validate(Context& context) {
    VertexProgramState& s = S(context);
    if (s.enableDiffers) {
        if (s.enabled)
            H().enable(GL_VERTEX_PROGRAM_ARB);
        else
            H().disable(GL_VERTEX_PROGRAM_ARB);
        s.enableDiffers = false;
    }
    if (!s.enabled) {
        RestoreApplicationState(context);
        return true;
    }
    const ProgramPointer& found = BoundNvProgram(s);
    if (found == nullptr) {
        // An ARB program of the application's runs as the host runs it, with the program
        // parameters (its environment parameters) and tracked matrices up to date.
        RestoreApplicationState(context);
        if (!BoundArbProgram(s)) {
            // A GLSL program in use runs in place of any vertex program: the host's to draw.
            GLint glsl = 0;
            H().getIntegerv(GL_CURRENT_PROGRAM, &glsl);
            if (glsl != 0)
                return true;
            SetError(GL_INVALID_OPERATION);
            return false;
        }
        UploadChangedParameters(context);
        return true;
    }
    const VertexProgramObject& object = *found;
    const Host& h = H();
    if (!s.enablesOverridden) {
        // Taken over from the host as the application left it, whatever way it got there.
        s.appColorSum = h.isEnabled(GL_COLOR_SUM) != GL_FALSE;
        s.appClipPlanes = 0;
        for (int i = 0; i < s.clipPlanes; ++i)
            if (h.isEnabled(GL_CLIP_PLANE0 + i))
                s.appClipPlanes = static_cast<std::uint8_t>(s.appClipPlanes | (1u << i));
        s.hostColorSum = s.appColorSum;
        s.hostClipPlanes = s.appClipPlanes;
        s.hostColorSumKnown = s.hostClipPlanesKnown = true;
        s.enablesOverridden = true;
    }
    SyncColorSum(s, true);
    SyncClipPlanes(s, 0);
    bool known = s.hostValid && s.bindingOverridden;

    std::uint16_t generic = s.arraysEnabled;
    if (!s.arraysOverridden) {
        s.appGeneric = HostArrayEnables();
        s.hostGeneric = s.appGeneric;
        s.arraysOverridden = true;
    }
    if (s.hostGeneric != generic)
        SetHostArrays(s, generic);

    VertexProgramKey key = KeyFor(s, object);
    if (!known || std::memcmp(&key, &s.hostKey, sizeof key) != 0) {
        const ProgramCache<VertexProgramKey>::Entry* entry = s.cache.Lookup(key);
        GLuint name;
        if (entry != nullptr) {
            name = entry->program;
            if (name != 0)
                h.bindProgram(GL_VERTEX_PROGRAM_ARB, name);
        } else {
            name = CompileFor(s, object, key);
        }
        s.bindingOverridden = true;
        if (name == 0) {
            s.hostValid = false;
            SetError(GL_INVALID_OPERATION);
            return false;
        }
        s.hostKey = key;
    }
    s.hostValid = true;
    UploadChangedParameters(context);
    return true;
}

void InvalidateHost(Context& context) {
    VertexProgramState& s = S(context);
    s.hostValid = false;
    s.hostColorSumKnown = false;
    s.hostClipPlanesKnown = false;
    s.trackedSerial = 0;
}

// ---------------------------------------------------------------------------------------------
// Enables, queries, attribute stacks

bool EnableHook(Context& context, GLenum cap, bool enable) {
    if (EvaluatorEnable(context, cap, enable))
        return true;
    VertexProgramState& s = S(context);
    // A list being compiled records these for the host; they happen when it is called.
    if (context.core.listMode == GL_COMPILE && cap != GL_VERTEX_PROGRAM_NV)
        return false;
    if (cap == GL_COLOR_SUM) {
        // Forwarded; only remembered.
        s.appColorSum = enable;
        s.hostColorSum = enable;
        s.hostColorSumKnown = true;
        return false;
    }
    if (IsClipPlane(s, cap)) {
        // Forwarded; only remembered.
        std::uint8_t bit = static_cast<std::uint8_t>(1u << (cap - GL_CLIP_PLANE0));
        s.appClipPlanes =
            static_cast<std::uint8_t>(enable ? s.appClipPlanes | bit : s.appClipPlanes & ~bit);
        s.hostClipPlanes =
            static_cast<std::uint8_t>(enable ? s.hostClipPlanes | bit : s.hostClipPlanes & ~bit);
        return false;
    }
    if (cap != GL_VERTEX_PROGRAM_NV)
        return false;
    // One enable for NV and ARB programs, and the host's own: forwarded. Inside a list being
    // compiled it takes effect at once, as the NV calls do, and reaches the host at the next draw.
    s.enabled = enable;
    if (context.core.listMode == GL_COMPILE) {
        s.enableDiffers = true;
        return true;
    }
    s.enableDiffers = false;
    // The application's state back at once: glRasterPos and the other calls that do not
    // validate must see it.
    if (!enable) {
        RestoreApplicationState(context);
        if (context.core.listMode == GL_COMPILE_AND_EXECUTE)
            context.core.listsTouchHost = true;
    }
    return false;
}

bool IsEnabledHook(Context& context, GLenum cap, GLboolean* result) {
    if (EvaluatorIsEnabled(context, cap, result))
        return true;
    VertexProgramState& s = S(context);
    if (cap == GL_VERTEX_PROGRAM_NV) {
        *result = s.enabled ? GL_TRUE : GL_FALSE;
        return true;
    }
    if (cap >= GL_VERTEX_ATTRIB_ARRAY0_NV && cap <= GL_VERTEX_ATTRIB_ARRAY15_NV) {
        *result = s.arrays[cap - GL_VERTEX_ATTRIB_ARRAY0_NV].enabled ? GL_TRUE : GL_FALSE;
        return true;
    }
    // The host answers for its colour sum and clip planes unless the layer changed them.
    if (!s.enablesOverridden)
        return false;
    if (cap == GL_COLOR_SUM) {
        *result = s.appColorSum ? GL_TRUE : GL_FALSE;
        return true;
    }
    if (IsClipPlane(s, cap)) {
        *result = (s.appClipPlanes >> (cap - GL_CLIP_PLANE0)) & 1 ? GL_TRUE : GL_FALSE;
        return true;
    }
    return false;
}

bool GetHook(Context& context, GLenum pname, ValueType type, void* params) {
    VertexProgramState& s = S(context);
    GLint value;
    switch (pname) {
    case GL_VERTEX_PROGRAM_NV:
        value = s.enabled;
        break;
    case GL_COLOR_SUM:
        if (!s.enablesOverridden)
            return false;
        value = s.appColorSum;
        break;
    case GL_VERTEX_PROGRAM_BINDING_NV:
        value = static_cast<GLint>(s.bound);
        break;
    case GL_PROGRAM_ERROR_POSITION_NV:
        if (!s.errorPositionNv)
            return false;
        value = s.errorPosition;
        break;
    case GL_MATRIX_MODE:
        H().getIntegerv(GL_MATRIX_MODE, &value);
        if (s.matrixModeNv && value >= static_cast<GLint>(GL_MATRIX0_ARB) &&
            value <= static_cast<GLint>(GL_MATRIX7_ARB))
            value = static_cast<GLint>(GL_MATRIX0_NV + (value - GL_MATRIX0_ARB));
        break;
    default:
        if (IsClipPlane(s, pname)) {
            if (!s.enablesOverridden)
                return false;
            value = (s.appClipPlanes >> (pname - GL_CLIP_PLANE0)) & 1;
            break;
        }
        if (pname >= GL_VERTEX_ATTRIB_ARRAY0_NV && pname <= GL_VERTEX_ATTRIB_ARRAY15_NV) {
            value = s.arrays[pname - GL_VERTEX_ATTRIB_ARRAY0_NV].enabled;
            break;
        }
        return false;
    }
    StoreIntegers(type, params, &value, 1);
    return true;
}

void PushAttribHook(Context& context, GLbitfield mask) {
    EvaluatorPushAttrib(context);
    VertexProgramState& s = S(context);
    (void)mask;
    if (s.depth < kVertexAttribStackDepth) {
        s.savedEnabled[s.depth] = s.enabled;
        s.savedColorSum[s.depth] = s.appColorSum;
        s.savedClipPlanes[s.depth] = s.appClipPlanes;
        s.savedEnablesOverridden[s.depth] = s.enablesOverridden;
    }
    ++s.depth;
}

void PopAttribHook(Context& context, GLbitfield mask) {
    EvaluatorPopAttrib(context, mask);
    VertexProgramState& s = S(context);
    if (s.depth == 0)
        return;
    --s.depth;
    if (s.depth >= kVertexAttribStackDepth)
        return;
    if (mask & GL_ENABLE_BIT) {
        s.enabled = s.savedEnabled[s.depth];
        s.appColorSum = s.savedColorSum[s.depth];
    }
    if (mask & (GL_ENABLE_BIT | GL_TRANSFORM_BIT))
        s.appClipPlanes = s.savedClipPlanes[s.depth];
    // GL_FOG_BIT also holds GL_COLOR_SUM.
    if ((mask & GL_FOG_BIT) && !(mask & GL_ENABLE_BIT))
        s.appColorSum = s.savedColorSum[s.depth];
    // The host has the colour sum and clip planes of the push again: the layer's, or the
    // application's. A group restored in part may leave some of the layer's.
    if (mask & GL_ENABLE_BIT)
        s.enablesOverridden = s.savedEnablesOverridden[s.depth];
    else if (mask & (GL_TRANSFORM_BIT | GL_FOG_BIT))
        s.enablesOverridden = s.enablesOverridden || s.savedEnablesOverridden[s.depth];
}

// ---------------------------------------------------------------------------------------------
// Current attributes

void SetAttribute(Context& context, GLuint index, float x, float y, float z, float w) {
    const Host& h = H();
    int units = S(context).textureCoordinates;
    switch (index) {
    case 0:
        h.vertex4f(x, y, z, w);
        return;
    case 2:
        h.normal3f(x, y, z);
        return;
    case 3:
        h.color4f(x, y, z, w);
        return;
    case 4:
        h.secondaryColor3f(x, y, z);
        return;
    case 5:
        h.fogCoordf(x);
        return;
    default:
        if (index >= 8 && static_cast<int>(index - 8) < units) {
            h.multiTexCoord4f(GL_TEXTURE0 + (index - 8), x, y, z, w);
            return;
        }
        h.vertexAttrib4f(index, x, y, z, w);
    }
}

void CurrentAttribute(Context& context, GLuint index, float* out) {
    const Host& h = H();
    int units = S(context).textureCoordinates;
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    switch (index) {
    case 2:
        h.getFloatv(GL_CURRENT_NORMAL, out);
        out[3] = 1.0f;
        return;
    case 3:
        h.getFloatv(GL_CURRENT_COLOR, out);
        return;
    case 4:
        h.getFloatv(GL_CURRENT_SECONDARY_COLOR, out);
        out[3] = 1.0f;
        return;
    case 5:
        h.getFloatv(GL_CURRENT_FOG_COORD, out);
        return;
    default:
        if (index >= 8 && static_cast<int>(index - 8) < units) {
            GLint active = GL_TEXTURE0;
            GLenum unit = GL_TEXTURE0 + (index - 8);
            h.getIntegerv(GL_ACTIVE_TEXTURE, &active);
            h.activeTexture(unit);
            h.getFloatv(GL_CURRENT_TEXTURE_COORDS, out);
            h.activeTexture(static_cast<GLenum>(active));
            return;
        }
        h.getVertexAttribfv(index, GL_CURRENT_VERTEX_ATTRIB_ARB, out);
    }
}

template <typename T> float Convert(T value) {
    return static_cast<float>(value);
}
template <> float Convert<GLubyte>(GLubyte value) {
    return value / 255.0f;
}

template <int N, typename T> void Attrib(GLuint index, const T* v) {
    Context* context = Active();
    if (context == nullptr)
        return;
    if (index >= vp::kAttributes) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    float c[4] = {0, 0, 0, 1};
    for (int i = 0; i < N; ++i)
        c[i] = Convert<T>(v[i]);
    SetAttribute(*context, index, c[0], c[1], c[2], c[3]);
}

template <int N, typename T> void Attribs(GLuint index, GLsizei n, const T* v) {
    Context* context = Active();
    if (context == nullptr)
        return;
    if (n < 0 || index >= vp::kAttributes) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    GLuint last = index + static_cast<GLuint>(n);
    if (last > static_cast<GLuint>(vp::kAttributes)) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    for (GLsizei i = n - 1; i >= 0; --i)
        Attrib<N, T>(index + static_cast<GLuint>(i), v + i * N);
}

// ---------------------------------------------------------------------------------------------
// The NV entry points

// Binds `id` for the application on the host as well (which makes the name a program object of
// the host's name space too). Inside a list being compiled the host would record the bind
// instead: it then follows at the next draw.
void BindOnHost(Context& context, GLuint id) {
    VertexProgramState& s = S(context);
    if (context.core.listMode == GL_COMPILE) {
        s.bindingOverridden = true;
        return;
    }
    H().bindProgram(GL_VERTEX_PROGRAM_ARB, id);
    s.bindingOverridden = false;
    s.hostValid = false;
}

// The binding rules both bind calls share; false once the error is recorded.
bool BindVertexProgram(Context& context, GLuint id) {
    VertexProgramState& s = S(context);
    ProgramPointer found = FindProgram(s, id);
    if ((found != nullptr && found->target != GL_VERTEX_PROGRAM_NV) ||
        Named(s, &ProgramObjects::fragment, id)) {
        SetError(GL_INVALID_OPERATION);
        return false;
    }
    s.bound = id;
    return true;
}

void APIENTRY BindProgramNV(GLenum target, GLuint id) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    if (target != GL_VERTEX_PROGRAM_NV) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    if (BindVertexProgram(*context, id))
        BindOnHost(*context, id);
}

void ForgetCompiled(VertexProgramState& s, std::uint32_t serial) {
    s.cache.RemoveIf([serial](const VertexProgramKey& key, GLuint program) {
        if (key.serial != serial)
            return false;
        if (program != 0)
            H().deletePrograms(1, &program);
        return true;
    });
    if (s.hostKey.serial == serial)
        s.hostValid = false;
}

// Drops the layer's record of the programs `ids` (the host deletes its own objects).
void ForgetPrograms(Context& context, GLsizei n, const GLuint* ids) {
    VertexProgramState& s = S(context);
    for (GLsizei i = 0; i < n; ++i) {
        GLuint id = ids[i];
        if (id == 0)
            continue;
        ProgramPointer old;
        {
            std::lock_guard<std::mutex> lock(s.objects->mutex);
            auto found = s.objects->programs.find(id);
            if (found != s.objects->programs.end()) {
                old = found->second;
                s.objects->programs.erase(found);
            }
            s.objects->arbVertex.erase(id);
            s.objects->fragment.erase(id);
            Changed(*s.objects);
        }
        if (old != nullptr)
            ForgetCompiled(s, old->serial);
        if (s.bound == id)
            s.bound = 0;
    }
}

void APIENTRY DeleteProgramsNV(GLsizei n, const GLuint* ids) {
    Context* context = OutsideBeginEndWithCount(n);
    if (context == nullptr)
        return;
    ForgetPrograms(*context, n, ids);
    // One name space: the host's objects of these names go too.
    H().deletePrograms(n, ids);
}

void APIENTRY GenProgramsNV(GLsizei n, GLuint* ids) {
    if (OutsideBeginEndWithCount(n) != nullptr)
        H().genPrograms(n, ids);
}

// An NV program or an ARB vertex program of the application's.
bool IsVertexProgram(VertexProgramState& s, GLuint id) {
    return id != 0 && (FindProgram(s, id) != nullptr || Named(s, &ProgramObjects::arbVertex, id));
}

GLboolean APIENTRY AreProgramsResidentNV(GLsizei n, const GLuint* ids, GLboolean* residences) {
    Context* context = OutsideBeginEndWithCount(n);
    if (context == nullptr)
        return GL_FALSE;
    VertexProgramState& s = S(*context);
    for (GLsizei i = 0; i < n; ++i)
        if (!IsVertexProgram(s, ids[i])) {
            SetError(GL_INVALID_VALUE);
            return GL_FALSE;
        }
    // Every loaded program is resident: the layer keeps no working set.
    (void)residences;
    return GL_TRUE;
}

void APIENTRY RequestResidentProgramsNV(GLsizei n, const GLuint* ids) {
    // Every program is resident: only the errors are checked.
    OutsideBeginEndWithCount(n);
    (void)ids;
}

void LoadProgram(Context& context, GLenum target, GLuint id, GLsizei len, const GLubyte* program) {
    VertexProgramState& s = S(context);
    if (id == 0 || len < 0 || (program == nullptr && len > 0)) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    ProgramPointer old = FindProgram(s, id);
    if ((old != nullptr && old->target != target) || Named(s, &ProgramObjects::fragment, id)) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    vp::ParseResult parsed =
        vp::Parse(program, static_cast<std::size_t>(len),
                  target == GL_VERTEX_PROGRAM_NV ? vp::Kind::Vertex : vp::Kind::State);
    if (parsed.ok && parsed.program.version11 && !CompanionActive(context, kVertexProgram11)) {
        parsed.ok = false;
        parsed.errorPosition = 0;
    }
    s.errorPosition = parsed.errorPosition;
    s.errorPositionNv = true;
    if (!parsed.ok) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    auto object = std::make_shared<VertexProgramObject>();
    object->target = target;
    object->text.assign(reinterpret_cast<const char*>(program), static_cast<std::size_t>(len));
    object->program = std::move(parsed.program);
    object->textureQ = vp::AnalyseTextureQ(object->program);
    object->serial = NextSerial();
    {
        std::lock_guard<std::mutex> lock(s.objects->mutex);
        s.objects->programs[id] = object;
        s.objects->arbVertex.erase(id);
        Changed(*s.objects);
    }
    if (old != nullptr)
        ForgetCompiled(s, old->serial);
    if (context.core.listMode != 0)
        return;
    // The name becomes a program object of the host's name space, so that the host never hands
    // it out; and the program is compiled now for the present attribute arrays, so that a first
    // draw inside a display list being built does not record the host's program text.
    H().bindProgram(GL_VERTEX_PROGRAM_ARB, id);
    if (target == GL_VERTEX_PROGRAM_NV)
        CompileFor(s, *object, KeyFor(s, *object));
    H().bindProgram(GL_VERTEX_PROGRAM_ARB, s.bound);
    s.bindingOverridden = false;
    s.hostValid = false;
}

void APIENTRY LoadProgramNV(GLenum target, GLuint id, GLsizei len, const GLubyte* program) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    if (target != GL_VERTEX_PROGRAM_NV && target != GL_VERTEX_STATE_PROGRAM_NV) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    LoadProgram(*context, target, id, len, program);
}

GLboolean APIENTRY IsProgramNV(GLuint id) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return GL_FALSE;
    return IsVertexProgram(S(*context), id) ? GL_TRUE : GL_FALSE;
}

// The text of the application's ARB program `id`, read from the host.
std::string ArbProgramText(VertexProgramState& s, GLuint id) {
    const Host& h = H();
    h.bindProgram(GL_VERTEX_PROGRAM_ARB, id);
    GLint length = 0;
    h.getProgramiv(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_LENGTH_ARB, &length);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        h.getProgramString(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_STRING_ARB, &text[0]);
    h.bindProgram(GL_VERTEX_PROGRAM_ARB, s.bound);
    s.bindingOverridden = false;
    s.hostValid = false;
    return text;
}

void APIENTRY GetProgramivNV(GLuint id, GLenum pname, GLint* params) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    if (pname != GL_PROGRAM_TARGET_NV && pname != GL_PROGRAM_LENGTH_NV &&
        pname != GL_PROGRAM_RESIDENT_NV) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    ProgramPointer found = FindProgram(s, id);
    if (found == nullptr && !IsVertexProgram(s, id)) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    if (pname == GL_PROGRAM_TARGET_NV)
        *params = static_cast<GLint>(found ? found->target : GL_VERTEX_PROGRAM_ARB);
    else if (pname == GL_PROGRAM_LENGTH_NV)
        *params = static_cast<GLint>(found ? found->text.size() : ArbProgramText(s, id).size());
    else
        *params = GL_TRUE;
}

void APIENTRY GetProgramStringNV(GLuint id, GLenum pname, GLubyte* program) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    if (pname != GL_PROGRAM_STRING_NV) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    ProgramPointer found = FindProgram(s, id);
    if (found == nullptr && !IsVertexProgram(s, id)) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    const std::string text = found ? found->text : ArbProgramText(s, id);
    if (!text.empty())
        std::memcpy(program, text.data(), text.size());
}

void APIENTRY ExecuteProgramNV(GLenum target, GLuint id, const GLfloat* params) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    if (target != GL_VERTEX_PROGRAM_NV && target != GL_VERTEX_STATE_PROGRAM_NV) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    ProgramPointer found = FindProgram(s, id);
    if (target != GL_VERTEX_STATE_PROGRAM_NV || found == nullptr ||
        found->target != GL_VERTEX_STATE_PROGRAM_NV) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    const vp::Program& program = found->program;
    for (int i = 0; i < vp::kParameters; ++i)
        if ((program.parametersWritten[i / 64] & (1ull << (i % 64))) && Tracked(s, i)) {
            SetError(GL_INVALID_OPERATION);
            return;
        }
    RefreshTracked(*context);
    vp::Machine machine;
    for (int c = 0; c < 4; ++c)
        machine.attributes[0][c] = params != nullptr ? params[c] : 0.0f;
    machine.parameters = s.parameters;
    vp::Execute(program, machine);
    s.parametersDirty[0] |= program.parametersWritten[0];
    s.parametersDirty[1] |= program.parametersWritten[1];
}

template <typename T> void SetParameters(GLenum target, GLuint index, GLsizei num, const T* v) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    if (target != GL_VERTEX_PROGRAM_NV) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    if (num < 0 || index >= static_cast<GLuint>(vp::kParameters) ||
        static_cast<GLuint>(num) > static_cast<GLuint>(vp::kParameters) - index) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    for (GLsizei i = 0; i < num; ++i)
        if (Tracked(s, static_cast<int>(index) + i)) {
            SetError(GL_INVALID_OPERATION);
            return;
        }
    for (GLsizei i = 0; i < num; ++i) {
        int r = static_cast<int>(index) + i;
        for (int c = 0; c < 4; ++c)
            s.parameters[r][c] = static_cast<float>(v[i * 4 + c]);
        MarkDirty(s, r);
    }
}

void APIENTRY ProgramParameter4fNV(GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z,
                                   GLfloat w) {
    const GLfloat v[4] = {x, y, z, w};
    SetParameters(target, index, 1, v);
}
void APIENTRY ProgramParameter4dNV(GLenum target, GLuint index, GLdouble x, GLdouble y, GLdouble z,
                                   GLdouble w) {
    const GLdouble v[4] = {x, y, z, w};
    SetParameters(target, index, 1, v);
}
void APIENTRY ProgramParameter4fvNV(GLenum target, GLuint index, const GLfloat* v) {
    SetParameters(target, index, 1, v);
}
void APIENTRY ProgramParameter4dvNV(GLenum target, GLuint index, const GLdouble* v) {
    SetParameters(target, index, 1, v);
}
void APIENTRY ProgramParameters4fvNV(GLenum target, GLuint index, GLsizei num, const GLfloat* v) {
    SetParameters(target, index, num, v);
}
void APIENTRY ProgramParameters4dvNV(GLenum target, GLuint index, GLsizei num, const GLdouble* v) {
    SetParameters(target, index, num, v);
}

template <typename T> void GetParameter(GLenum target, GLuint index, GLenum pname, T* params) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    if (target != GL_VERTEX_PROGRAM_NV || pname != GL_PROGRAM_PARAMETER_NV) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    if (index >= static_cast<GLuint>(vp::kParameters)) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    RefreshTracked(*context);
    for (int c = 0; c < 4; ++c)
        params[c] = static_cast<T>(s.parameters[index][c]);
}

void APIENTRY GetProgramParameterfvNV(GLenum target, GLuint index, GLenum pname, GLfloat* params) {
    GetParameter(target, index, pname, params);
}
void APIENTRY GetProgramParameterdvNV(GLenum target, GLuint index, GLenum pname, GLdouble* params) {
    GetParameter(target, index, pname, params);
}

bool ValidTrackMatrix(Context& context, GLenum matrix) {
    switch (matrix) {
    case GL_NONE:
    case GL_MODELVIEW:
    case GL_PROJECTION:
    case GL_TEXTURE:
    case GL_MODELVIEW_PROJECTION_NV:
        return true;
    case GL_COLOR:
        return S(context).colorMatrix;
    default:
        if (matrix >= GL_MATRIX0_NV && matrix <= GL_MATRIX7_NV)
            return true;
        return matrix >= GL_TEXTURE0 &&
               matrix < GL_TEXTURE0 + static_cast<GLenum>(context.textureUnits);
    }
}

// Both track-matrix calls name a group of four registers the same way; false once the error
// is recorded.
bool ValidTrackRegister(GLenum target, GLuint address) {
    if (target != GL_VERTEX_PROGRAM_NV) {
        SetError(GL_INVALID_ENUM);
        return false;
    }
    if (address % 4 != 0 || address >= static_cast<GLuint>(vp::kParameters)) {
        SetError(GL_INVALID_VALUE);
        return false;
    }
    return true;
}

void APIENTRY TrackMatrixNV(GLenum target, GLuint address, GLenum matrix, GLenum transform) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    if (!ValidTrackRegister(target, address))
        return;
    if (!ValidTrackMatrix(*context, matrix) ||
        (transform != GL_IDENTITY_NV && transform != GL_INVERSE_NV &&
         transform != GL_TRANSPOSE_NV && transform != GL_INVERSE_TRANSPOSE_NV)) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    if (matrix == GL_TEXTURE) {
        // The unit active now, not at draw time.
        GLint active = GL_TEXTURE0;
        H().getIntegerv(GL_ACTIVE_TEXTURE, &active);
        matrix = static_cast<GLenum>(active);
    }
    // Untracked registers keep the values last tracked into them.
    RefreshTracked(*context);
    TrackedMatrix& t = s.tracked[address / 4];
    t.matrix = matrix;
    t.transform = transform;
    s.anyTracked = false;
    for (const TrackedMatrix& other : s.tracked)
        if (other.matrix != GL_NONE)
            s.anyTracked = true;
    s.trackedSerial = 0;
}

void APIENTRY GetTrackMatrixivNV(GLenum target, GLuint address, GLenum pname, GLint* params) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    if (!ValidTrackRegister(target, address))
        return;
    const TrackedMatrix& t = s.tracked[address / 4];
    if (pname == GL_TRACK_MATRIX_NV)
        *params = static_cast<GLint>(t.matrix);
    else if (pname == GL_TRACK_MATRIX_TRANSFORM_NV)
        *params = static_cast<GLint>(t.transform);
    else
        SetError(GL_INVALID_ENUM);
}

template <typename T> void GetAttrib(GLuint index, GLenum pname, T* params) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    if (pname != GL_ATTRIB_ARRAY_SIZE_NV && pname != GL_ATTRIB_ARRAY_STRIDE_NV &&
        pname != GL_ATTRIB_ARRAY_TYPE_NV && pname != GL_CURRENT_ATTRIB_NV) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    if (index >= static_cast<GLuint>(vp::kAttributes) ||
        (index == 0 && pname == GL_CURRENT_ATTRIB_NV)) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    (void)s;
    if (pname != GL_CURRENT_ATTRIB_NV) {
        // The arrays' layout is the host's, shared with the ARB calls (same names).
        GLint value = 0;
        H().getVertexAttribiv(index, pname, &value);
        params[0] = static_cast<T>(value);
    } else {
        float v[4];
        CurrentAttribute(*context, index, v);
        for (int c = 0; c < 4; ++c)
            params[c] = static_cast<T>(v[c]);
    }
}

void APIENTRY GetVertexAttribdvNV(GLuint index, GLenum pname, GLdouble* params) {
    GetAttrib(index, pname, params);
}
void APIENTRY GetVertexAttribfvNV(GLuint index, GLenum pname, GLfloat* params) {
    GetAttrib(index, pname, params);
}
void APIENTRY GetVertexAttribivNV(GLuint index, GLenum pname, GLint* params) {
    GetAttrib(index, pname, params);
}

void APIENTRY GetVertexAttribPointervNV(GLuint index, GLenum pname, GLvoid** pointer) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    if (pname != GL_ATTRIB_ARRAY_POINTER_NV) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    if (index >= static_cast<GLuint>(vp::kAttributes)) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    H().getVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER_ARB, pointer);
}

void APIENTRY VertexAttribPointerNV(GLuint index, GLint size, GLenum type, GLsizei stride,
                                    const GLvoid* pointer) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    if (index >= static_cast<GLuint>(vp::kAttributes) || size < 1 || size > 4 || stride < 0) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    if (type != GL_SHORT && type != GL_FLOAT && type != GL_DOUBLE && type != GL_UNSIGNED_BYTE) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    if (type == GL_UNSIGNED_BYTE && size != 4) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    VertexAttribArray& a = S(*context).arrays[index];
    a.size = size;
    a.type = type;
    a.stride = stride;
    a.pointer = pointer;
    // Set now, so that the array buffer bound at this call is the one used.
    H().vertexAttribPointer(index, size, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE,
                            stride, pointer);
}

// The immediate attribute calls.
void APIENTRY VertexAttrib1sNV(GLuint index, GLshort x) {
    Attrib<1, GLshort>(index, &x);
}
void APIENTRY VertexAttrib1fNV(GLuint index, GLfloat x) {
    Attrib<1, GLfloat>(index, &x);
}
void APIENTRY VertexAttrib1dNV(GLuint index, GLdouble x) {
    Attrib<1, GLdouble>(index, &x);
}
void APIENTRY VertexAttrib2sNV(GLuint index, GLshort x, GLshort y) {
    const GLshort v[] = {x, y};
    Attrib<2>(index, v);
}
void APIENTRY VertexAttrib2fNV(GLuint index, GLfloat x, GLfloat y) {
    const GLfloat v[] = {x, y};
    Attrib<2>(index, v);
}
void APIENTRY VertexAttrib2dNV(GLuint index, GLdouble x, GLdouble y) {
    const GLdouble v[] = {x, y};
    Attrib<2>(index, v);
}
void APIENTRY VertexAttrib3sNV(GLuint index, GLshort x, GLshort y, GLshort z) {
    const GLshort v[] = {x, y, z};
    Attrib<3>(index, v);
}
void APIENTRY VertexAttrib3fNV(GLuint index, GLfloat x, GLfloat y, GLfloat z) {
    const GLfloat v[] = {x, y, z};
    Attrib<3>(index, v);
}
void APIENTRY VertexAttrib3dNV(GLuint index, GLdouble x, GLdouble y, GLdouble z) {
    const GLdouble v[] = {x, y, z};
    Attrib<3>(index, v);
}
void APIENTRY VertexAttrib4sNV(GLuint index, GLshort x, GLshort y, GLshort z, GLshort w) {
    const GLshort v[] = {x, y, z, w};
    Attrib<4>(index, v);
}
void APIENTRY VertexAttrib4fNV(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    const GLfloat v[] = {x, y, z, w};
    Attrib<4>(index, v);
}
void APIENTRY VertexAttrib4dNV(GLuint index, GLdouble x, GLdouble y, GLdouble z, GLdouble w) {
    const GLdouble v[] = {x, y, z, w};
    Attrib<4>(index, v);
}
void APIENTRY VertexAttrib4ubNV(GLuint index, GLubyte x, GLubyte y, GLubyte z, GLubyte w) {
    const GLubyte v[] = {x, y, z, w};
    Attrib<4>(index, v);
}
void APIENTRY VertexAttrib1svNV(GLuint index, const GLshort* v) {
    Attrib<1>(index, v);
}
void APIENTRY VertexAttrib1fvNV(GLuint index, const GLfloat* v) {
    Attrib<1>(index, v);
}
void APIENTRY VertexAttrib1dvNV(GLuint index, const GLdouble* v) {
    Attrib<1>(index, v);
}
void APIENTRY VertexAttrib2svNV(GLuint index, const GLshort* v) {
    Attrib<2>(index, v);
}
void APIENTRY VertexAttrib2fvNV(GLuint index, const GLfloat* v) {
    Attrib<2>(index, v);
}
void APIENTRY VertexAttrib2dvNV(GLuint index, const GLdouble* v) {
    Attrib<2>(index, v);
}
void APIENTRY VertexAttrib3svNV(GLuint index, const GLshort* v) {
    Attrib<3>(index, v);
}
void APIENTRY VertexAttrib3fvNV(GLuint index, const GLfloat* v) {
    Attrib<3>(index, v);
}
void APIENTRY VertexAttrib3dvNV(GLuint index, const GLdouble* v) {
    Attrib<3>(index, v);
}
void APIENTRY VertexAttrib4svNV(GLuint index, const GLshort* v) {
    Attrib<4>(index, v);
}
void APIENTRY VertexAttrib4fvNV(GLuint index, const GLfloat* v) {
    Attrib<4>(index, v);
}
void APIENTRY VertexAttrib4dvNV(GLuint index, const GLdouble* v) {
    Attrib<4>(index, v);
}
void APIENTRY VertexAttrib4ubvNV(GLuint index, const GLubyte* v) {
    Attrib<4>(index, v);
}
void APIENTRY VertexAttribs1svNV(GLuint index, GLsizei n, const GLshort* v) {
    Attribs<1>(index, n, v);
}
void APIENTRY VertexAttribs1fvNV(GLuint index, GLsizei n, const GLfloat* v) {
    Attribs<1>(index, n, v);
}
void APIENTRY VertexAttribs1dvNV(GLuint index, GLsizei n, const GLdouble* v) {
    Attribs<1>(index, n, v);
}
void APIENTRY VertexAttribs2svNV(GLuint index, GLsizei n, const GLshort* v) {
    Attribs<2>(index, n, v);
}
void APIENTRY VertexAttribs2fvNV(GLuint index, GLsizei n, const GLfloat* v) {
    Attribs<2>(index, n, v);
}
void APIENTRY VertexAttribs2dvNV(GLuint index, GLsizei n, const GLdouble* v) {
    Attribs<2>(index, n, v);
}
void APIENTRY VertexAttribs3svNV(GLuint index, GLsizei n, const GLshort* v) {
    Attribs<3>(index, n, v);
}
void APIENTRY VertexAttribs3fvNV(GLuint index, GLsizei n, const GLfloat* v) {
    Attribs<3>(index, n, v);
}
void APIENTRY VertexAttribs3dvNV(GLuint index, GLsizei n, const GLdouble* v) {
    Attribs<3>(index, n, v);
}
void APIENTRY VertexAttribs4svNV(GLuint index, GLsizei n, const GLshort* v) {
    Attribs<4>(index, n, v);
}
void APIENTRY VertexAttribs4fvNV(GLuint index, GLsizei n, const GLfloat* v) {
    Attribs<4>(index, n, v);
}
void APIENTRY VertexAttribs4dvNV(GLuint index, GLsizei n, const GLdouble* v) {
    Attribs<4>(index, n, v);
}
void APIENTRY VertexAttribs4ubvNV(GLuint index, GLsizei n, const GLubyte* v) {
    Attribs<4>(index, n, v);
}

#define NVEMU_PROC(name)                                                                           \
    { "gl" #name, reinterpret_cast<void (*)()>(&name) }
const ProcEntry kProcs[] = {NVEMU_PROC(AreProgramsResidentNV),
                            NVEMU_PROC(BindProgramNV),
                            NVEMU_PROC(DeleteProgramsNV),
                            NVEMU_PROC(ExecuteProgramNV),
                            NVEMU_PROC(GenProgramsNV),
                            NVEMU_PROC(GetProgramParameterdvNV),
                            NVEMU_PROC(GetProgramParameterfvNV),
                            NVEMU_PROC(GetProgramivNV),
                            NVEMU_PROC(GetProgramStringNV),
                            NVEMU_PROC(GetTrackMatrixivNV),
                            NVEMU_PROC(GetVertexAttribdvNV),
                            NVEMU_PROC(GetVertexAttribfvNV),
                            NVEMU_PROC(GetVertexAttribivNV),
                            NVEMU_PROC(GetVertexAttribPointervNV),
                            NVEMU_PROC(IsProgramNV),
                            NVEMU_PROC(LoadProgramNV),
                            NVEMU_PROC(ProgramParameter4dNV),
                            NVEMU_PROC(ProgramParameter4dvNV),
                            NVEMU_PROC(ProgramParameter4fNV),
                            NVEMU_PROC(ProgramParameter4fvNV),
                            NVEMU_PROC(ProgramParameters4dvNV),
                            NVEMU_PROC(ProgramParameters4fvNV),
                            NVEMU_PROC(RequestResidentProgramsNV),
                            NVEMU_PROC(TrackMatrixNV),
                            NVEMU_PROC(VertexAttribPointerNV),
                            NVEMU_PROC(VertexAttrib1dNV),
                            NVEMU_PROC(VertexAttrib1dvNV),
                            NVEMU_PROC(VertexAttrib1fNV),
                            NVEMU_PROC(VertexAttrib1fvNV),
                            NVEMU_PROC(VertexAttrib1sNV),
                            NVEMU_PROC(VertexAttrib1svNV),
                            NVEMU_PROC(VertexAttrib2dNV),
                            NVEMU_PROC(VertexAttrib2dvNV),
                            NVEMU_PROC(VertexAttrib2fNV),
                            NVEMU_PROC(VertexAttrib2fvNV),
                            NVEMU_PROC(VertexAttrib2sNV),
                            NVEMU_PROC(VertexAttrib2svNV),
                            NVEMU_PROC(VertexAttrib3dNV),
                            NVEMU_PROC(VertexAttrib3dvNV),
                            NVEMU_PROC(VertexAttrib3fNV),
                            NVEMU_PROC(VertexAttrib3fvNV),
                            NVEMU_PROC(VertexAttrib3sNV),
                            NVEMU_PROC(VertexAttrib3svNV),
                            NVEMU_PROC(VertexAttrib4dNV),
                            NVEMU_PROC(VertexAttrib4dvNV),
                            NVEMU_PROC(VertexAttrib4fNV),
                            NVEMU_PROC(VertexAttrib4fvNV),
                            NVEMU_PROC(VertexAttrib4sNV),
                            NVEMU_PROC(VertexAttrib4svNV),
                            NVEMU_PROC(VertexAttrib4ubNV),
                            NVEMU_PROC(VertexAttrib4ubvNV),
                            NVEMU_PROC(VertexAttribs1dvNV),
                            NVEMU_PROC(VertexAttribs1fvNV),
                            NVEMU_PROC(VertexAttribs1svNV),
                            NVEMU_PROC(VertexAttribs2dvNV),
                            NVEMU_PROC(VertexAttribs2fvNV),
                            NVEMU_PROC(VertexAttribs2svNV),
                            NVEMU_PROC(VertexAttribs3dvNV),
                            NVEMU_PROC(VertexAttribs3fvNV),
                            NVEMU_PROC(VertexAttribs3svNV),
                            NVEMU_PROC(VertexAttribs4dvNV),
                            NVEMU_PROC(VertexAttribs4fvNV),
                            NVEMU_PROC(VertexAttribs4svNV),
                            NVEMU_PROC(VertexAttribs4ubvNV),
                            {nullptr, nullptr}};
#undef NVEMU_PROC

} // namespace

void VertexProgramInitialise(Context& context) {
    VertexProgramState& s = S(context);
    GLint coords = 8;
    H().getIntegerv(GL_MAX_TEXTURE_COORDS, &coords);
    s.textureCoordinates = coords < 8 ? coords : 8;
    GLint planes = 6;
    H().getIntegerv(GL_MAX_CLIP_PLANES, &planes);
    s.clipPlanes = planes < 8 ? planes : 8;
    const char* extensions = reinterpret_cast<const char*>(H().getString(GL_EXTENSIONS));
    s.colorMatrix = extensions != nullptr && std::strstr(extensions, "GL_ARB_imaging ") != nullptr;
}

bool VertexProgramClientState(Context& context, GLenum array, bool enable) {
    if (array < GL_VERTEX_ATTRIB_ARRAY0_NV || array > GL_VERTEX_ATTRIB_ARRAY15_NV)
        return false;
    VertexProgramState& s = S(context);
    int index = static_cast<int>(array - GL_VERTEX_ATTRIB_ARRAY0_NV);
    s.arrays[index].enabled = enable;
    if (enable)
        s.arraysEnabled = static_cast<std::uint16_t>(s.arraysEnabled | (1u << index));
    else
        s.arraysEnabled = static_cast<std::uint16_t>(s.arraysEnabled & ~(1u << index));
    return true;
}

void VertexProgramPushClientAttrib(Context& context, GLbitfield mask) {
    VertexProgramState& s = S(context);
    if (s.clientDepth < kVertexAttribStackDepth) {
        std::memcpy(s.savedArrays[s.clientDepth], s.arrays, sizeof s.arrays);
        s.savedClientMask[s.clientDepth] = mask;
        s.savedArraysOverridden[s.clientDepth] = s.arraysOverridden;
        s.savedAppGeneric[s.clientDepth] = s.appGeneric;
        s.savedHostGeneric[s.clientDepth] = s.hostGeneric;
    }
    ++s.clientDepth;
}

void VertexProgramPopClientAttrib(Context& context, GLbitfield mask) {
    VertexProgramState& s = S(context);
    if (s.clientDepth == 0)
        return;
    --s.clientDepth;
    if (!(mask & GL_CLIENT_VERTEX_ARRAY_BIT) || s.clientDepth >= kVertexAttribStackDepth)
        return;
    std::memcpy(s.arrays, s.savedArrays[s.clientDepth], sizeof s.arrays);
    // The host's generic enables are back to what they were at the push, the layer's or the
    // application's.
    s.arraysOverridden = s.savedArraysOverridden[s.clientDepth];
    s.appGeneric = s.savedAppGeneric[s.clientDepth];
    s.hostGeneric = s.savedHostGeneric[s.clientDepth];
    s.arraysEnabled = 0;
    for (int i = 0; i < vp::kAttributes; ++i)
        if (s.arrays[i].enabled)
            s.arraysEnabled = static_cast<std::uint16_t>(s.arraysEnabled | (1u << i));
}

void VertexProgramRasterPos(Context& context) {
    VertexProgramState& s = S(context);
    if (!s.enabled)
        return;
    if (BoundNvProgram(s) != nullptr || BoundArbProgram(s)) {
        Validate(context);
        return;
    }
    // Without a valid program the raster position becomes invalid, and no error is raised:
    // a program that puts the point outside the clip volume does that on the host.
    if (s.cullProgram == 0)
        s.cullProgram = Compile("!!ARBvp1.0\nMOV result.position, {2, 2, 2, 1};\nEND\n");
    else
        H().bindProgram(GL_VERTEX_PROGRAM_ARB, s.cullProgram);
    H().enable(GL_VERTEX_PROGRAM_ARB);
    s.hostValid = false;
}

GLenum VertexProgramMatrixMode(Context& context, GLenum mode) {
    // The tracking matrices are the program matrices, under other names.
    S(context).matrixModeNv = mode >= GL_MATRIX0_NV && mode <= GL_MATRIX7_NV;
    if (S(context).matrixModeNv)
        return GL_MATRIX0_ARB + (mode - GL_MATRIX0_NV);
    return mode;
}

// ---------------------------------------------------------------------------------------------
// The ARB calls where the two models meet

bool VertexProgramBindArb(Context& context, GLuint id) {
    if (context.core.listMode == GL_COMPILE)
        return false;
    if (!BindVertexProgram(context, id))
        return true;
    S(context).bindingOverridden = false;
    S(context).hostValid = false;
    return false;
}

void VertexProgramBindFragmentArb(Context& context, GLuint id) {
    if (id == 0 || context.core.listMode == GL_COMPILE)
        return;
    VertexProgramState& s = S(context);
    std::lock_guard<std::mutex> lock(s.objects->mutex);
    if (s.objects->fragment.insert(id).second)
        Changed(*s.objects);
}

bool VertexProgramStringArb(Context& context, GLsizei len, const void* text) {
    VertexProgramState& s = S(context);
    const char* chars = static_cast<const char*>(text);
    static const char kNv[] = "!!VP1.0";
    if (text != nullptr && len >= static_cast<GLsizei>(sizeof kNv - 1) &&
        std::memcmp(chars, kNv, sizeof kNv - 1) == 0) {
        // NV text through the ARB call: LoadProgramNV by its later name.
        if (s.bound == 0)
            SetError(GL_INVALID_OPERATION);
        else
            LoadProgram(context, GL_VERTEX_PROGRAM_NV, s.bound, len,
                        static_cast<const GLubyte*>(text));
        return true;
    }
    EnsureApplicationBinding(s);
    return false;
}

void VertexProgramStringLoaded(Context& context, GLenum target) {
    VertexProgramState& s = S(context);
    s.errorPositionNv = false;
    if (target != GL_VERTEX_PROGRAM_ARB || s.bound == 0)
        return;
    GLint position = 0;
    H().getIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position != -1)
        return;
    // An ARB program replaces the NV one of that name.
    GLuint id = s.bound;
    ForgetPrograms(context, 1, &id);
    s.bound = id;
    std::lock_guard<std::mutex> lock(s.objects->mutex);
    s.objects->arbVertex.insert(id);
    Changed(*s.objects);
}

void VertexProgramDeleteArb(Context& context, GLsizei n, const GLuint* ids) {
    if (n > 0 && ids != nullptr)
        ForgetPrograms(context, n, ids);
}

bool VertexProgramGetArb(Context& context, GLenum pname, GLint* params) {
    VertexProgramState& s = S(context);
    ProgramPointer bound = BoundNvProgram(s);
    if (bound == nullptr) {
        EnsureApplicationBinding(s);
        return false;
    }
    switch (pname) {
    case GL_PROGRAM_LENGTH_ARB:
        *params = static_cast<GLint>(bound->text.size());
        return true;
    case GL_PROGRAM_FORMAT_ARB:
        *params = GL_PROGRAM_FORMAT_ASCII_ARB;
        return true;
    case GL_PROGRAM_BINDING_ARB:
        *params = static_cast<GLint>(s.bound);
        return true;
    default:
        // Resource counts are undefined for NV programs: the translation's are as good.
        return false;
    }
}

bool VertexProgramGetStringArb(Context& context, void* text) {
    VertexProgramState& s = S(context);
    ProgramPointer bound = BoundNvProgram(s);
    if (bound == nullptr) {
        EnsureApplicationBinding(s);
        return false;
    }
    if (text != nullptr && !bound->text.empty())
        std::memcpy(text, bound->text.data(), bound->text.size());
    return true;
}

void VertexProgramBeforeLocalParameter(Context& context) {
    EnsureApplicationBinding(S(context));
}

void VertexProgramEnvParameters(Context& context, GLuint index, GLsizei count, const float* v) {
    VertexProgramState& s = S(context);
    if (context.core.listMode == GL_COMPILE || count < 0 ||
        index + static_cast<GLuint>(count) > static_cast<GLuint>(vp::kParameters))
        return;
    // The host has them at once (the caller forwards the call); tracking overwrites a tracked
    // register again before the next draw.
    for (GLsizei i = 0; i < count; ++i) {
        int r = static_cast<int>(index) + i;
        std::memcpy(s.parameters[r], v + 4 * i, sizeof s.parameters[r]);
        if (Tracked(s, r))
            s.trackedSerial = 0;
    }
}

bool VertexProgramGetEnvParameter(Context& context, GLuint index, float* v) {
    VertexProgramState& s = S(context);
    if (index >= static_cast<GLuint>(vp::kParameters))
        return false;
    RefreshTracked(context);
    std::memcpy(v, s.parameters[index], sizeof s.parameters[index]);
    return true;
}

bool VertexProgramArbArray(Context& context, GLuint index, bool enable) {
    VertexProgramState& s = S(context);
    if (!s.arraysOverridden || index >= static_cast<GLuint>(vp::kAttributes))
        return false;
    // The host has the NV enables now: keep the application's for when they are given back.
    std::uint16_t bit = static_cast<std::uint16_t>(1u << index);
    s.appGeneric = static_cast<std::uint16_t>(enable ? s.appGeneric | bit : s.appGeneric & ~bit);
    return true;
}

void VertexProgramBeforeVertexArray(Context& context) {
    RestoreArrays(S(context));
}

const Module vertexProgramModule =
    Module("GL_NV_vertex_program", kProcs)
        .With(&Module::enable, EnableHook)
        .With(&Module::isEnabled, IsEnabledHook)
        .With(&Module::get, GetHook)
        .With(&Module::clientState, VertexProgramClientState)
        .With(&Module::matrixMode, VertexProgramMatrixMode)
        .With(&Module::rasterPos, VertexProgramRasterPos)
        .With(&Module::pushAttrib, PushAttribHook)
        .With(&Module::popAttrib, PopAttribHook)
        .With(&Module::pushClientAttrib, VertexProgramPushClientAttrib)
        .With(&Module::popClientAttrib, VertexProgramPopClientAttrib)
        .With(&Module::initialise, VertexProgramInitialise)
        .With(&Module::validate, Validate)
        .With(&Module::invalidateHost, InvalidateHost);

} // namespace nvemu
