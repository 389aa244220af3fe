/*
 * Works out which texture units get a q of 1 in a draw from arrays under an NV vertex program, and
 * reports which units the current fragment key marks projective. For the first, the units whose q
 * can be traced are picked, the vertex attributes they read are gathered, and the host is asked
 * what is fixed about each. Those facts go to vp::ResultsWithUnitQ for the answer. Asking moves
 * the host's active unit selectors, so the queries run inside the lifetime of a Units object.
 */
#include "plain_fetches.h"

#include "../core/context.h"
#include "../linkage/host_lookup.h"
#include "../vertex_program/texture_q.h"

namespace nvemu {

namespace {

struct HostGL {
    GLboolean(APIENTRY* IsEnabled)(GLenum);
    void(APIENTRY* GetIntegerv)(GLenum, GLint*);
    void(APIENTRY* GetFloatv)(GLenum, GLfloat*);
    PFNGLACTIVETEXTUREPROC ActiveTexture;
    void(APIENTRY* ClientActiveTexture)(GLenum);
    PFNGLGETVERTEXATTRIBIVARBPROC GetVertexAttribiv;
};

// Filled on the first call and shared by later ones, so that first call must come when host entry
// points can be looked up.
const HostGL& Host() {
    static const HostGL host = [] {
        HostGL h{};
        LoadHostProc(h.IsEnabled, "glIsEnabled");
        LoadHostProc(h.GetIntegerv, "glGetIntegerv");
        LoadHostProc(h.GetFloatv, "glGetFloatv");
        LoadHostProc(h.ActiveTexture, "glActiveTexture");
        LoadHostProc(h.ClientActiveTexture, "glClientActiveTexture");
        LoadHostProc(h.GetVertexAttribiv, "glGetVertexAttribivARB");
        return h;
    }();
    return host;
}

// An array of `size` components gives the rest as (0, 0, 0, 1) at every vertex.
void FromArray(vp::QInputs& inputs, int attribute, GLint size) {
    // Size 2 marks z = 0 and w = 1 as known, adding bits 0xC; x and y vary by vertex and stay
    // unmarked. Size 4 marks nothing.
    for (int c = size < 0 ? 0 : size; c < 4; ++c) {
        inputs.attribute[attribute][c] = c == 3 ? 1.0f : 0.0f;
        inputs.attributeKnown[attribute] |= static_cast<std::uint8_t>(1u << c);
    }
}

// The host's units, put back as they were after asking about others.
class Units {
  public:
    explicit Units(const HostGL& gl) : gl_(gl) {}
    ~Units() {
        // -1 means the selector was never moved, so there is nothing to put back.
        if (client_ >= 0)
            gl_.ClientActiveTexture(static_cast<GLenum>(client_));
        if (server_ >= 0)
            gl_.ActiveTexture(static_cast<GLenum>(server_));
    }
    void Client(int unit) {
        // Saved on the first move only: a later save would record a unit chosen here in place of
        // the application's.
        if (client_ < 0)
            gl_.GetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &client_);
        gl_.ClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    }
    void Server(int unit) {
        if (server_ < 0)
            gl_.GetIntegerv(GL_ACTIVE_TEXTURE, &server_);
        gl_.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    }

  private:
    const HostGL& gl_;
    GLint client_ = -1;
    GLint server_ = -1;
};

// What every vertex of an array draw has in `attribute`, as the translated program reads it:
// the NV array (which the layer made the host's generic one), else the conventional array or,
// with that off, the current value.
void Attribute(const VertexProgramState& s, int attribute, Units& units, vp::QInputs& inputs) {
    const HostGL& gl = Host();
    // Stays 4, which makes nothing known, if a query writes no value.
    GLint size = 4;
    if (s.arraysEnabled & (1u << attribute)) {
        gl.GetVertexAttribiv(static_cast<GLuint>(attribute), GL_VERTEX_ATTRIB_ARRAY_SIZE_ARB,
                             &size);
        FromArray(inputs, attribute, size);
        return;
    }
    if (attribute == 0) {
        if (gl.IsEnabled(GL_VERTEX_ARRAY)) {
            gl.GetIntegerv(GL_VERTEX_ARRAY_SIZE, &size);
            FromArray(inputs, attribute, size);
        }
        // With the vertex array off, nothing is marked known for attribute 0.
        return;
    }
    // Negative for attributes below the texture ones, which are left unknown.
    const int unit = attribute - vp::kFirstTextureAttribute;
    if (unit < 0 || unit >= s.textureCoordinates)
        return;
    // The coordinate array's enable and size belong to the client's active unit, so it is selected
    // before either is asked.
    units.Client(unit);
    if (gl.IsEnabled(GL_TEXTURE_COORD_ARRAY)) {
        gl.GetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &size);
        FromArray(inputs, attribute, size);
        return;
    }
    // Current coordinates follow the server's active unit, a separate selector from the client's.
    units.Server(unit);
    gl.GetFloatv(GL_CURRENT_TEXTURE_COORDS, inputs.attribute[attribute]);
    // No array supplies this attribute, so all four components hold for the whole draw.
    inputs.attributeKnown[attribute] = 0xF;
}

} // namespace

std::uint8_t UnitsWithUnitQ(Context& context, std::uint8_t units) {
    const VertexProgramState& s = context.vertexProgram;
    // The vertex stage validated this draw first: what it looked up is the program that runs.
    if (units == 0 || !context.core.drawFromArrays || !context.core.active[kVertexSlot] ||
        !s.enabled || !s.hostValid || s.lookedUp != s.bound || s.lookedUpNv == nullptr)
        return 0;
    const vp::TextureQ& q = s.lookedUpNv->textureQ;
    std::uint8_t wanted = 0;
    std::uint16_t attributes = 0;
    for (int n = 0; n < vp::kTextureResults && n < s.textureCoordinates; ++n)
        if ((units & (1u << n)) && q.root[n] != vp::TextureQ::kUnknown) {
            // With units 0b101 and no known root for unit 2, wanted becomes 0b001 and only unit
            // 0's attributes are asked about.
            wanted = static_cast<std::uint8_t>(wanted | (1u << n));
            attributes = static_cast<std::uint16_t>(attributes | q.attributesRead[n]);
        }
    if (wanted == 0)
        return 0;
    vp::QInputs inputs;
    inputs.parameters = s.parameters;
    {
        // The block ends before the result is worked out, which puts the host's units back first.
        Units hostUnits(Host());
        for (int k = 0; k < vp::kAttributes; ++k)
            if (attributes & (1u << k))
                Attribute(s, k, hostUnits, inputs);
    }
    return vp::ResultsWithUnitQ(q, inputs, wanted);
}

// Reads the stored key and asks the host nothing; without a context or a key the answer is 0.
// Units 0 and 2 projective give 5.
unsigned long CurrentProjectiveUnits() {
    const Context* context = CurrentContext();
    if (context == nullptr || !context->fragmentProgram.haveKey)
        return 0;
    unsigned long units = 0;
    for (int i = 0; i < kMaxFragmentUnits; ++i)
        if (context->fragmentProgram.key.unit[i].projective)
            units |= 1ul << i;
    return units;
}

} // namespace nvemu
