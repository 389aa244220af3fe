// Draw-time validation: the translated program for the bound NV program and the host state it
// runs with, and giving the application its own state back.

#include "emulation.h"

#include "../compile/vertex_program/translator.h"

#include <cstring>
#include <string>

namespace nvemu {

// ---------------------------------------------------------------------------------------------
// Draw-time validation

VertexProgramKey KeyFor(const VertexProgramState& s, const VertexProgramObject& object) {
    VertexProgramKey key{};
    key.serial = object.serial;
    // Only attributes whose name differs between the two readings shape the text.
    key.genericAttributes = static_cast<std::uint16_t>(
        s.arraysEnabled & object.program.attributesRead & vp::kConventionallyNamedAttributes);
    key.textureCoordinates = static_cast<std::uint8_t>(s.textureCoordinates);
    return key;
}

// Compiles the variant `key` of `object` (leaving it bound on the host) and caches it.
GLuint CompileFor(VertexProgramState& s, const VertexProgramObject& object,
                  const VertexProgramKey& key) {
    vp::TranslateOptions options;
    options.textureCoordinates = s.textureCoordinates;
    options.genericAttributes = key.genericAttributes;
    const std::string text = vp::TranslateToArb(object.program, options);
    return s.cache.Insert(key, CompileHostProgram(*s.objects, GL_VERTEX_PROGRAM_ARB, text),
                          EstimatedHostBytes(text),
                          [&s](const VertexProgramKey& dropped, GLuint program) {
                              DeleteHostProgram(*s.objects, program);
                              if (std::memcmp(&dropped, &s.hostKey, sizeof dropped) == 0)
                                  s.hostValid = false;
                          });
}

namespace {

void SetHostArrays(VertexProgramState& s, std::uint16_t wanted) {
    for (int i = 0; i < vp::kAttributes; ++i) {
        std::uint16_t bit = static_cast<std::uint16_t>(1u << i);
        if ((s.hostGeneric ^ wanted) & bit) {
            if (wanted & bit)
                NVEMU_HOST(glEnableVertexAttribArrayARB)(static_cast<GLuint>(i));
            else
                NVEMU_HOST(glDisableVertexAttribArrayARB)(static_cast<GLuint>(i));
        }
    }
    s.hostGeneric = wanted;
}

// The application's own generic array enables, as the host has them before the layer takes over.
std::uint16_t HostArrayEnables() {
    std::uint16_t enables = 0;
    for (int i = 0; i < vp::kAttributes; ++i) {
        GLint on = 0;
        NVEMU_HOST(glGetVertexAttribivARB)
        (static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &on);
        if (on)
            enables = static_cast<std::uint16_t>(enables | (1u << i));
    }
    return enables;
}

} // namespace

void RestoreArrays(VertexProgramState& s) {
    if (!s.arraysOverridden)
        return;
    SetHostArrays(s, s.appGeneric);
    s.arraysOverridden = false;
}

namespace {

inline void SyncColorSum(VertexProgramState& s, bool wanted) {
    if (s.hostColorSumKnown && s.hostColorSum == wanted)
        return;
    if (wanted)
        NVEMU_HOST(glEnable)(GL_COLOR_SUM);
    else
        NVEMU_HOST(glDisable)(GL_COLOR_SUM);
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
                NVEMU_HOST(glEnable)(GL_CLIP_PLANE0 + i);
            else
                NVEMU_HOST(glDisable)(GL_CLIP_PLANE0 + i);
        }
    s.hostClipPlanes = wanted;
    s.hostClipPlanesKnown = true;
}

// NV_vertex_program: with fog on, a program that leaves o[FOGC] unwritten has a fog factor
// of 1. Its translation writes program.local[kLocalUnwrittenFog].x as the fog coordinate: 0
// for the exponential modes, 2 start - end for the linear one, whose factor is then 2,
// clamped to 1.
void SetUnwrittenFogCoordinate(VertexProgramState& s) {
    if (!s.fogKnown) {
        s.fog = NVEMU_HOST(glIsEnabled)(GL_FOG) != GL_FALSE;
        s.fogKnown = true;
    }
    if (!s.fog)
        return;
    GLint mode = GL_EXP;
    NVEMU_HOST(glGetIntegerv)(GL_FOG_MODE, &mode);
    GLfloat coordinate = 0;
    if (mode == GL_LINEAR) {
        GLfloat start = 0, end = 1;
        NVEMU_HOST(glGetFloatv)(GL_FOG_START, &start);
        NVEMU_HOST(glGetFloatv)(GL_FOG_END, &end);
        coordinate = 2 * start - end;
    }
    NVEMU_HOST(glProgramLocalParameter4fARB)
    (GL_VERTEX_PROGRAM_ARB, vp::kLocalUnwrittenFog, coordinate, 0, 0, 0);
}

} // namespace

bool IsClipPlane(const VertexProgramState& s, GLenum cap) {
    return cap >= GL_CLIP_PLANE0 && cap < GL_CLIP_PLANE0 + static_cast<GLenum>(s.clipPlanes);
}

// Gives the host back the application's own state wherever running an NV program changed it:
// a program that never runs one sees the host's state untouched.
void RestoreApplicationState(Context& context) {
    VertexProgramState& s = S(context);
    if (s.bindingOverridden) {
        NVEMU_HOST(glBindProgramARB)(GL_VERTEX_PROGRAM_ARB, s.bound);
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
        NVEMU_HOST(glBindProgramARB)(GL_VERTEX_PROGRAM_ARB, s.bound);
        s.bindingOverridden = false;
        s.hostValid = false;
    }
}

bool Validate(Context& context) {
    VertexProgramState& s = S(context);
    if (s.enableDiffers) {
        if (s.enabled)
            NVEMU_HOST(glEnable)(GL_VERTEX_PROGRAM_ARB);
        else
            NVEMU_HOST(glDisable)(GL_VERTEX_PROGRAM_ARB);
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
            NVEMU_HOST(glGetIntegerv)(GL_CURRENT_PROGRAM, &glsl);
            if (glsl != 0)
                return true;
            SetError(GL_INVALID_OPERATION);
            return false;
        }
        UploadIfChanged(context);
        return true;
    }
    const VertexProgramObject& object = *found;
    if (!s.enablesOverridden) {
        // Taken over from the host as the application left it, whatever way it got there.
        s.appColorSum = NVEMU_HOST(glIsEnabled)(GL_COLOR_SUM) != GL_FALSE;
        s.appClipPlanes = 0;
        for (int i = 0; i < s.clipPlanes; ++i)
            if (NVEMU_HOST(glIsEnabled)(GL_CLIP_PLANE0 + i))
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
                NVEMU_HOST(glBindProgramARB)(GL_VERTEX_PROGRAM_ARB, name);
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
    if (object.program.resultMasks[vp::kFogc] == 0)
        SetUnwrittenFogCoordinate(s);
    UploadIfChanged(context);
    return true;
}

void InvalidateHost(Context& context) {
    VertexProgramState& s = S(context);
    s.hostValid = false;
    s.hostColorSumKnown = false;
    s.hostClipPlanesKnown = false;
    s.fogKnown = false;
    s.trackedSerial = 0;
}

} // namespace nvemu
