// Vertex attributes: the current values, the attribute arrays, their NV calls and the client
// attribute stack.

#include "emulation.h"

#include <cstring>

namespace nvemu {

// ---------------------------------------------------------------------------------------------
// Current attributes

namespace {

// Sends one attribute to the host through the conventional call that shares its number, or as a
// generic attribute where there is none. Index 0 goes through glVertex4f, which emits a vertex
// inside glBegin and glEnd, so it has to be the last one set for that vertex.
void SetAttribute(Context& context, GLuint index, float x, float y, float z, float w) {
    int units = S(context).textureCoordinates;
    switch (index) {
    case 0:
        NVEMU_HOST(glVertex4f)(x, y, z, w);
        return;
    case 2:
        // Normals have three components, so w is dropped here, as it is for the secondary color;
        // fog keeps x only.
        NVEMU_HOST(glNormal3f)(x, y, z);
        return;
    case 3:
        NVEMU_HOST(glColor4f)(x, y, z, w);
        return;
    case 4:
        NVEMU_HOST(glSecondaryColor3f)(x, y, z);
        return;
    case 5:
        NVEMU_HOST(glFogCoordf)(x);
        return;
    default:
        // With four texture coordinate sets, indices 8 to 11 go to units 0 to 3 and index 12
        // becomes a generic attribute. Indices 1, 6 and 7 are generic too.
        if (index >= 8 && static_cast<int>(index - 8) < units) {
            NVEMU_HOST(glMultiTexCoord4f)(GL_TEXTURE0 + (index - 8), x, y, z, w);
            return;
        }
        NVEMU_HOST(glVertexAttrib4fARB)(index, x, y, z, w);
    }
}

// Reads back what SetAttribute stored, using the same split of indices, so the two switches must
// stay in step. Index 0 has no case of its own because GetAttrib rejects it beforehand.
void CurrentAttribute(Context& context, GLuint index, float* out) {
    int units = S(context).textureCoordinates;
    // Some queries write fewer than four values: fog writes only the first, so a fog of 0.5 reads
    // as (0.5, 0, 0, 1).
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    switch (index) {
    case 2:
        NVEMU_HOST(glGetFloatv)(GL_CURRENT_NORMAL, out);
        out[3] = 1.0f;
        return;
    case 3:
        NVEMU_HOST(glGetFloatv)(GL_CURRENT_COLOR, out);
        return;
    case 4:
        NVEMU_HOST(glGetFloatv)(GL_CURRENT_SECONDARY_COLOR, out);
        // Set again after the query, so w reads as 1 whatever the host wrote there; SetAttribute
        // never passes one on.
        out[3] = 1.0f;
        return;
    case 5:
        NVEMU_HOST(glGetFloatv)(GL_CURRENT_FOG_COORD, out);
        return;
    default:
        if (index >= 8 && static_cast<int>(index - 8) < units) {
            GLint active = GL_TEXTURE0;
            GLenum unit = GL_TEXTURE0 + (index - 8);
            // The host returns the coordinates of the active unit only, so that unit is switched
            // for the query and then put back for the application.
            NVEMU_HOST(glGetIntegerv)(GL_ACTIVE_TEXTURE, &active);
            NVEMU_HOST(glActiveTexture)(unit);
            NVEMU_HOST(glGetFloatv)(GL_CURRENT_TEXTURE_COORDS, out);
            NVEMU_HOST(glActiveTexture)(static_cast<GLenum>(active));
            return;
        }
        NVEMU_HOST(glGetVertexAttribfvARB)(index, GL_CURRENT_VERTEX_ATTRIB_ARB, out);
    }
}

template <typename T> float Convert(T value) {
    return static_cast<float>(value);
}
// Unsigned bytes are the one type scaled to the range 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
// A short of 51 goes through the general template and stays 51.0.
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
    // Components the call does not supply keep these defaults, so a two-component call sends (x,
    // y, 0, 1).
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
    // One past the final index. The test above has ruled out a negative n and a large index, so
    // the sum cannot wrap. An n of zero passes and sets nothing.
    GLuint last = index + static_cast<GLuint>(n);
    if (last > static_cast<GLuint>(vp::kAttributes)) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    // Runs from the highest index down so that attribute 0, which emits the vertex, comes after
    // the others. For index 0 and n = 3 the order is 2, 1, 0, and attribute 2 is read from v + 2 *
    // N.
    for (GLsizei i = n - 1; i >= 0; --i)
        Attrib<N, T>(index + static_cast<GLuint>(i), v + i * N);
}

// Shared by the three typed queries; T follows from the pointer they pass. A current value fills
// four elements of params, an array property only the first.
template <typename T> void GetAttrib(GLuint index, GLenum pname, T* params) {
    Context* context = OutsideBeginEndWithEnums(
        pname == GL_ATTRIB_ARRAY_SIZE_NV || pname == GL_ATTRIB_ARRAY_STRIDE_NV ||
        pname == GL_ATTRIB_ARRAY_TYPE_NV || pname == GL_CURRENT_ATTRIB_NV);
    if (context == nullptr)
        return;
    // Attribute 0 has no current value to return, since setting it emits a vertex, but its array
    // properties can still be queried.
    if (index >= static_cast<GLuint>(vp::kAttributes) ||
        (index == 0 && pname == GL_CURRENT_ATTRIB_NV)) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    if (pname != GL_CURRENT_ATTRIB_NV) {
        // The arrays' layout is the host's, shared with the ARB calls (same names).
        GLint value = 0;
        NVEMU_HOST(glGetVertexAttribivARB)(index, pname, &value);
        params[0] = static_cast<T>(value);
    } else {
        float v[4];
        CurrentAttribute(*context, index, v);
        for (int c = 0; c < 4; ++c)
            params[c] = static_cast<T>(v[c]);
    }
}

} // namespace

void APIENTRY entry::glGetVertexAttribdvNV(GLuint index, GLenum pname, GLdouble* params) {
    GetAttrib(index, pname, params);
}
void APIENTRY entry::glGetVertexAttribfvNV(GLuint index, GLenum pname, GLfloat* params) {
    GetAttrib(index, pname, params);
}
void APIENTRY entry::glGetVertexAttribivNV(GLuint index, GLenum pname, GLint* params) {
    GetAttrib(index, pname, params);
}

void APIENTRY entry::glGetVertexAttribPointervNV(GLuint index, GLenum pname, GLvoid** pointer) {
    Context* context = OutsideBeginEndWithEnums(pname == GL_ATTRIB_ARRAY_POINTER_NV);
    if (context == nullptr)
        return;
    if (index >= static_cast<GLuint>(vp::kAttributes)) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    NVEMU_HOST(glGetVertexAttribPointervARB)(index, GL_VERTEX_ATTRIB_ARRAY_POINTER_ARB, pointer);
}

void APIENTRY entry::glVertexAttribPointerNV(GLuint index, GLint size, GLenum type, GLsizei stride,
                                             const GLvoid* pointer) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return;
    // Every check comes before the first change, so a rejected call leaves the recorded array and
    // the host as they were.
    if (index >= static_cast<GLuint>(vp::kAttributes) || size < 1 || size > 4 || stride < 0) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    if (type != GL_SHORT && type != GL_FLOAT && type != GL_DOUBLE && type != GL_UNSIGNED_BYTE) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    // Unsigned bytes are accepted only in fours, though the other types may have one to four
    // components.
    if (type == GL_UNSIGNED_BYTE && size != 4) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    ++context->core.arraySerial;
    // This record is what the client attribute stack saves and restores. The enabled field is left
    // alone because VertexProgramClientState owns it.
    VertexAttribArray& a = S(*context).arrays[index];
    a.size = size;
    a.type = type;
    a.stride = stride;
    a.pointer = pointer;
    // Set now, so that the array buffer bound at this call is the one used.
    const GLboolean normalized = type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE;
    // Bytes are normalized by the host, matching what Convert does for the immediate calls: 255
    // arrives as 1.0 either way.
    NVEMU_HOST(glVertexAttribPointerARB)(index, size, type, normalized, stride, pointer);
}

namespace {

// The attribute calls differ only in the count and type of their components, which a template
// takes from each table row: its arguments, or the count in its name.
constexpr int ComponentsInName(const char* name) {
    // Stops at the first digit from 1 to 4, so glVertexAttrib3fvNV gives 3. The name must contain
    // one; as a template argument this runs at compile time, where reading past the end of the
    // string is an error.
    while (*name < '1' || *name > '4')
        ++name;
    return *name - '0';
}

// The first component fixes the type, and the braces refuse narrowing of the rest. Three arguments
// after x make Attrib<4>.
template <typename T, typename... Rest> void AttribComponents(GLuint index, T x, Rest... rest) {
    const T v[] = {x, rest...};
    Attrib<1 + sizeof...(Rest)>(index, v);
}

} // namespace

// The row's args are a parenthesized list, so they follow the function name directly as its call
// arguments.
#define NVEMU_ATTRIB(list, ret, name, type, params, args)                                          \
    ret APIENTRY entry::name params {                                                              \
        AttribComponents args;                                                                     \
    }
// A vector call has only a pointer, so its component count is taken from the entry's name as text.
#define NVEMU_ATTRIB_VECTOR(list, ret, name, type, params, args)                                   \
    ret APIENTRY entry::name params {                                                              \
        Attrib<ComponentsInName(#name)> args;                                                      \
    }
// Here the count in the name is the components per attribute; the number of attributes is the
// run-time argument n.
#define NVEMU_ATTRIB_RUN(list, ret, name, type, params, args)                                      \
    ret APIENTRY entry::name params {                                                              \
        Attribs<ComponentsInName(#name)> args;                                                     \
    }
// Each table row expands to one entry point definition, so a new row needs no body written by
// hand.
NV_VERTEX_PROGRAM_ATTRIBUTES_TABLE(NV_WHOLE_ROW, NVEMU_ATTRIB)
NV_VERTEX_PROGRAM_ATTRIBUTE_VECTORS_TABLE(NV_WHOLE_ROW, NVEMU_ATTRIB_VECTOR)
NV_VERTEX_PROGRAM_ATTRIBUTE_RUNS_TABLE(NV_WHOLE_ROW, NVEMU_ATTRIB_RUN)
#undef NVEMU_ATTRIB
#undef NVEMU_ATTRIB_VECTOR
#undef NVEMU_ATTRIB_RUN

bool VertexProgramClientState(Context& context, GLenum array, bool enable) {
    // Relies on the sixteen enums being consecutive, so that subtraction gives the index. Other
    // arrays return false and are not touched.
    if (array < GL_VERTEX_ATTRIB_ARRAY0_NV || array > GL_VERTEX_ATTRIB_ARRAY15_NV)
        return false;
    VertexProgramState& s = S(context);
    int index = static_cast<int>(array - GL_VERTEX_ATTRIB_ARRAY0_NV);
    // The flag and the matching bit of arraysEnabled say the same thing and must change together;
    // index 2 is bit 0x0004.
    s.arrays[index].enabled = enable;
    if (enable)
        s.arraysEnabled = static_cast<std::uint16_t>(s.arraysEnabled | (1u << index));
    else
        s.arraysEnabled = static_cast<std::uint16_t>(s.arraysEnabled & ~(1u << index));
    return true;
}

void VertexProgramPushClientAttrib(Context& context, GLbitfield mask) {
    VertexProgramState& s = S(context);
    // The state is saved whatever the mask says. When the stack is full only the depth grows,
    // which keeps pushes and pops paired.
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
    // The depth drops before the tests, so a pop that restores nothing still uses up its push.
    // Restoring needs the vertex array bit and a level that was really saved.
    --s.clientDepth;
    if (!(mask & GL_CLIENT_VERTEX_ARRAY_BIT) || s.clientDepth >= kVertexAttribStackDepth)
        return;
    std::memcpy(s.arrays, s.savedArrays[s.clientDepth], sizeof s.arrays);
    // The host's generic enables are back to what they were at the push, the layer's or the
    // application's.
    s.arraysOverridden = s.savedArraysOverridden[s.clientDepth];
    s.appGeneric = s.savedAppGeneric[s.clientDepth];
    s.hostGeneric = s.savedHostGeneric[s.clientDepth];
    // The bit mask is not on the stack, so it is rebuilt from the restored flags: arrays 0 and 3
    // enabled give 0x0009.
    s.arraysEnabled = 0;
    for (int i = 0; i < vp::kAttributes; ++i)
        if (s.arrays[i].enabled)
            s.arraysEnabled = static_cast<std::uint16_t>(s.arraysEnabled | (1u << i));
}

} // namespace nvemu
