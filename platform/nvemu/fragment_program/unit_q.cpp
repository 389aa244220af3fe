#include "unit_q.h"

#include "../core/context.h"
#include "../host/host_table.h"
#include "../compile/vertex_program/texture_q.h"

#include <cstring>

namespace nvemu {

namespace {

// An array of `size` components gives the rest as (0, 0, 0, 1) at every vertex.
void FromArray(vp::QInputs& inputs, int attribute, GLint size) {
    for (int c = size < 0 ? 0 : size; c < 4; ++c) {
        inputs.attribute[attribute][c] = c == 3 ? 1.0f : 0.0f;
        inputs.attributeKnown[attribute] |= static_cast<std::uint8_t>(1u << c);
    }
}

// The host's units, put back as they were after asking about others.
class Units {
  public:
    ~Units() {
        if (client_ >= 0)
            NVEMU_HOST(glClientActiveTexture)(static_cast<GLenum>(client_));
        if (server_ >= 0)
            NVEMU_HOST(glActiveTexture)(static_cast<GLenum>(server_));
    }
    void Client(int unit) {
        if (client_ < 0)
            NVEMU_HOST(glGetIntegerv)(GL_CLIENT_ACTIVE_TEXTURE, &client_);
        NVEMU_HOST(glClientActiveTexture)(GL_TEXTURE0 + static_cast<GLenum>(unit));
    }
    void Server(int unit) {
        if (server_ < 0)
            NVEMU_HOST(glGetIntegerv)(GL_ACTIVE_TEXTURE, &server_);
        NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + static_cast<GLenum>(unit));
    }

  private:
    GLint client_ = -1;
    GLint server_ = -1;
};

// What every vertex of an array draw has in `attribute`, as the translated program reads it:
// the NV array (which the layer made the host's generic one), else the conventional array or,
// with that off, the current value (which the layer does not see change: `currentRead` is set).
// Fixed function reads no NV array.
void Attribute(const VertexProgramState& s, int attribute, Units& units, vp::QInputs& inputs,
               bool& currentRead) {
    GLint size = 4;
    if (s.enabled && (s.arraysEnabled & (1u << attribute))) {
        NVEMU_HOST(glGetVertexAttribivARB)
        (static_cast<GLuint>(attribute), GL_VERTEX_ATTRIB_ARRAY_SIZE_ARB, &size);
        FromArray(inputs, attribute, size);
        return;
    }
    if (attribute == 0) {
        if (NVEMU_HOST(glIsEnabled)(GL_VERTEX_ARRAY)) {
            NVEMU_HOST(glGetIntegerv)(GL_VERTEX_ARRAY_SIZE, &size);
            FromArray(inputs, attribute, size);
        }
        return;
    }
    const int unit = attribute - vp::kFirstTextureAttribute;
    if (unit < 0 || unit >= s.textureCoordinates)
        return;
    units.Client(unit);
    if (NVEMU_HOST(glIsEnabled)(GL_TEXTURE_COORD_ARRAY)) {
        NVEMU_HOST(glGetIntegerv)(GL_TEXTURE_COORD_ARRAY_SIZE, &size);
        FromArray(inputs, attribute, size);
        return;
    }
    units.Server(unit);
    NVEMU_HOST(glGetFloatv)(GL_CURRENT_TEXTURE_COORDS, inputs.attribute[attribute]);
    inputs.attributeKnown[attribute] = 0xF;
    currentRead = true;
}

// Fixed function: a unit's q is the texture matrix's last row times its coordinates, so their
// own q where that row is (0, 0, 0, 1) and texgen does not make q.
std::uint8_t FixedFunctionUnitQ(const VertexProgramState& s, std::uint8_t units,
                                bool& currentRead) {
    std::uint8_t one = 0;
    Units hostUnits;
    for (int unit = 0; unit < s.textureCoordinates && unit < vp::kTextureResults; ++unit) {
        if (!(units & (1u << unit)))
            continue;
        hostUnits.Server(unit);
        float m[16];
        NVEMU_HOST(glGetFloatv)(GL_TEXTURE_MATRIX, m);
        if (NVEMU_HOST(glIsEnabled)(GL_TEXTURE_GEN_Q) || m[3] != 0 || m[7] != 0 || m[11] != 0 ||
            m[15] != 1)
            continue;
        const int attribute = vp::kFirstTextureAttribute + unit;
        vp::QInputs inputs;
        Attribute(s, attribute, hostUnits, inputs, currentRead);
        if ((inputs.attributeKnown[attribute] & 8) && inputs.attribute[attribute][3] == 1)
            one = static_cast<std::uint8_t>(one | (1u << unit));
    }
    return one;
}

// The NV program's q of the units asked about.
std::uint8_t ProgramUnitQ(const VertexProgramState& s, const vp::TextureQ& q, std::uint8_t units,
                          bool& currentRead) {
    std::uint8_t wanted = 0;
    std::uint16_t attributes = 0;
    for (int n = 0; n < vp::kTextureResults && n < s.textureCoordinates; ++n)
        if ((units & (1u << n)) && q.root[n] != vp::TextureQ::kUnknown) {
            wanted = static_cast<std::uint8_t>(wanted | (1u << n));
            attributes = static_cast<std::uint16_t>(attributes | q.attributesRead[n]);
        }
    if (wanted == 0)
        return 0;
    vp::QInputs inputs;
    inputs.parameters = s.parameters;
    {
        Units hostUnits;
        for (int k = 0; k < vp::kAttributes; ++k)
            if (attributes & (1u << k))
                Attribute(s, k, hostUnits, inputs, currentRead);
    }
    return vp::ResultsWithUnitQ(q, inputs, wanted);
}

} // namespace

std::uint8_t UnitsWithUnitQ(Context& context, std::uint8_t units) {
    const VertexProgramState& s = context.vertexProgram;
    if (units == 0 || !context.core.drawFromArrays || !context.core.active[kVertexSlot])
        return 0;
    UnitQBasis basis;
    basis.units = units;
    if (s.enabled) {
        // The vertex stage validated this draw first: what it looked up is the program that
        // runs.
        if (!s.hostValid || s.lookedUp != s.bound || s.lookedUpNv == nullptr)
            return 0;
        basis.program = s.lookedUpNv->serial;
        basis.parameters = s.parameterSerial;
    } else {
        // A GLSL program in use runs in place of fixed function; the layer does not see it
        // change.
        GLint shaders = 0;
        NVEMU_HOST(glGetIntegerv)(GL_CURRENT_PROGRAM, &shaders);
        if (shaders != 0)
            return 0;
        basis.matrices = context.core.matrixSerial;
    }
    basis.arrays = context.core.arraySerial;
    // The answer stands while what it was found from does, unless it read a current value.
    FragmentProgramState& f = context.fragmentProgram;
    if (f.unitQKnown && std::memcmp(&basis, &f.unitQBasis, sizeof basis) == 0)
        return f.unitQFound;
    bool currentRead = false;
    const std::uint8_t found = s.enabled
                                   ? ProgramUnitQ(s, s.lookedUpNv->textureQ, units, currentRead)
                                   : FixedFunctionUnitQ(s, units, currentRead);
    f.unitQKnown = !currentRead;
    f.unitQBasis = basis;
    f.unitQFound = found;
    return found;
}

} // namespace nvemu
