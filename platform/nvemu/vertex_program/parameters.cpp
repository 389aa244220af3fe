// Program parameters and tracked matrices: the NV calls that set and read them, and their
// upload to the host as environment parameters.

#include "emulation.h"

#include "../compile/vertex_program/interpreter.h"
#include "../compile/vertex_program/matrix.h"

#include <cstring>

namespace nvemu {

// Works on a CPU copy of the program registers, held per context, and sends the host just the
// registers that changed. Setter calls, tracked matrices and state programs run by the interpreter
// write to that copy and set bits in a dirty mask. UploadChangedParameters first refreshes the
// tracked matrices, then turns the mask into environment parameter calls. Registers are tracked in
// groups of four, and a tracked group refuses writes from setters and state programs. Queries are
// answered from the copy after the same refresh.
void MarkDirty(VertexProgramState& s, int index) {
    // Register 70 sets bit 6 of word 1.
    s.parametersDirty[index / 64] |= 1ull << (index % 64);
    ++s.parameterSerial;
}

// Four consecutive registers share one slot, so registers 12 to 15 all look at slot 3.
bool Tracked(const VertexProgramState& s, int index) {
    return s.tracked[index / 4].matrix != GL_NONE;
}

// ---------------------------------------------------------------------------------------------
// Tracked matrices

namespace {

// `out` is written only for the names tested here, so callers must pass one of them. GL_TEXTURE is
// not among them because glTrackMatrixNV replaces it with a unit first.
void ReadHostMatrix(Context& context, GLenum matrix, float* out) {
    if (matrix == GL_MODELVIEW) {
        NVEMU_HOST(glGetFloatv)(GL_MODELVIEW_MATRIX, out);
    } else if (matrix == GL_PROJECTION) {
        NVEMU_HOST(glGetFloatv)(GL_PROJECTION_MATRIX, out);
    } else if (matrix == GL_MODELVIEW_PROJECTION_NV) {
        float mv[16], p[16];
        NVEMU_HOST(glGetFloatv)(GL_MODELVIEW_MATRIX, mv);
        NVEMU_HOST(glGetFloatv)(GL_PROJECTION_MATRIX, p);
        // GL has no query for the product, so both matrices are read and combined on the CPU.
        vp::MultiplyMatrix(p, mv, out);
    } else if (matrix == GL_COLOR) {
        NVEMU_HOST(glGetFloatv)(GL_COLOR_MATRIX, out);
    } else if (matrix >= GL_TEXTURE0 && matrix < GL_TEXTURE0 + 32u) {
        GLint active = GL_TEXTURE0;
        NVEMU_HOST(glGetIntegerv)(GL_ACTIVE_TEXTURE, &active);
        // GL_TEXTURE_MATRIX answers for the active unit, so the unit is switched for the read and
        // put back afterwards; the application must not see its selector move.
        if (static_cast<GLenum>(active) != matrix)
            NVEMU_HOST(glActiveTexture)(matrix);
        NVEMU_HOST(glGetFloatv)(GL_TEXTURE_MATRIX, out);
        if (static_cast<GLenum>(active) != matrix)
            NVEMU_HOST(glActiveTexture)(static_cast<GLenum>(active));
    } else if (matrix >= GL_MATRIX0_NV && matrix <= GL_MATRIX7_NV) {
        GLint mode = GL_MODELVIEW;
        NVEMU_HOST(glGetIntegerv)(GL_MATRIX_MODE, &mode);
        // GL_CURRENT_MATRIX_ARB returns the matrix of the current mode, so the mode has to be
        // changed for the query and restored after it.
        NVEMU_HOST(glMatrixMode)(GL_MATRIX0_ARB + (matrix - GL_MATRIX0_NV));
        NVEMU_HOST(glGetFloatv)(GL_CURRENT_MATRIX_ARB, out);
        NVEMU_HOST(glMatrixMode)(static_cast<GLenum>(mode));
    }
    (void)context;
}

} // namespace

// Does nothing while the core's matrix serial equals the one noted at the last refresh, which
// spares the host queries when no matrix has changed.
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
        // GL_INVERSE_TRANSPOSE_NV passes both this test and the next, while GL_IDENTITY_NV passes
        // neither. Both helpers are called in place, so they must accept the same array as source
        // and destination.
        if (t.transform == GL_INVERSE_NV || t.transform == GL_INVERSE_TRANSPOSE_NV)
            vp::InvertMatrix(m, m);
        if (t.transform == GL_TRANSPOSE_NV || t.transform == GL_INVERSE_TRANSPOSE_NV)
            vp::TransposeMatrix(m, m);
        float rows[16];
        vp::MatrixRows(m, rows);
        float* target = s.parameters[slot * 4];
        // The serial covers all matrices, so a change to one brings the others here unchanged.
        // Comparing first keeps those from being uploaded again. Slot 5 fills registers 20 to 23.
        if (std::memcmp(target, rows, sizeof rows) != 0) {
            std::memcpy(target, rows, sizeof rows);
            for (int i = 0; i < 4; ++i)
                MarkDirty(s, slot * 4 + i);
        }
    }
}

namespace {

void UploadParameters(VertexProgramState& s) {
    for (int word = 0; word < 2; ++word) {
        std::uint64_t bits = s.parametersDirty[word];
        while (bits != 0) {
            // The loop condition matters here, as the result of this builtin is undefined for
            // zero.
            int bit = __builtin_ctzll(bits);
            // Clears the lowest set bit, so 10100 in binary yields bit 2, then bit 4, then ends
            // the loop.
            bits &= bits - 1;
            int index = word * 64 + bit;
            // The two words have room for 128 registers; a bit past the register count is dropped
            // without a host call.
            if (index < vp::kParameters)
                NVEMU_HOST(glProgramEnvParameter4fvARB)
            (GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(index), s.parameters[index]);
        }
        s.parametersDirty[word] = 0;
    }
}

} // namespace

void UploadChangedParameters(Context& context) {
    VertexProgramState& s = S(context);
    // The refresh has to come before the mask is tested, because it may set bits itself. In the
    // other order a changed matrix would reach the host one upload late.
    if (s.anyTracked && s.trackedSerial != context.core.matrixSerial)
        RefreshTracked(context);
    if (s.parametersDirty[0] | s.parametersDirty[1])
        UploadParameters(s);
}

void APIENTRY entry::glExecuteProgramNV(GLenum target, GLuint id, const GLfloat* params) {
    Context* context = OutsideBeginEndWithEnums(target == GL_VERTEX_PROGRAM_NV ||
                                                target == GL_VERTEX_STATE_PROGRAM_NV);
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    // Holding this shared pointer keeps the program alive during the run, even if another context
    // of the share group deletes the name meanwhile.
    ProgramPointer found = FindProgram(s, id);
    // The enum check above also lets GL_VERTEX_PROGRAM_NV through; that target ends here with
    // GL_INVALID_OPERATION.
    if (target != GL_VERTEX_STATE_PROGRAM_NV || found == nullptr ||
        found->target != GL_VERTEX_STATE_PROGRAM_NV) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    const vp::Program& program = found->program;
    // All registers the program writes are checked before it runs, so a refused call leaves the
    // registers untouched.
    for (int i = 0; i < vp::kParameters; ++i)
        if ((program.parametersWritten[i / 64] & (1ull << (i % 64))) && Tracked(s, i)) {
            SetError(GL_INVALID_OPERATION);
            return;
        }
    // The program may read tracked registers, so they must hold the current matrices before it
    // starts.
    RefreshTracked(*context);
    vp::Machine machine;
    for (int c = 0; c < 4; ++c)
        machine.attributes[0][c] = params != nullptr ? params[c] : 0.0f;
    // The machine works directly on the context's registers, so nothing is copied back; the
    // written registers need only be marked for upload.
    machine.parameters = s.parameters;
    vp::Execute(program, machine);
    s.parametersDirty[0] |= program.parametersWritten[0];
    s.parametersDirty[1] |= program.parametersWritten[1];
    ++s.parameterSerial;
}

namespace {

template <typename T> void SetParameters(GLenum target, GLuint index, GLsizei num, const T* v) {
    Context* context = OutsideBeginEndWithEnums(target == GL_VERTEX_PROGRAM_NV);
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    // The index is tested first so that the subtraction cannot wrap, and subtracting avoids an
    // overflow that index plus count could cause. Starting two registers before the end, a count
    // of 3 is refused because 3 > 2. A count of zero passes and writes nothing.
    if (num < 0 || index >= static_cast<GLuint>(vp::kParameters) ||
        static_cast<GLuint>(num) > static_cast<GLuint>(vp::kParameters) - index) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    // A separate pass before the writes: one tracked register in the range rejects the whole call
    // with nothing stored.
    for (GLsizei i = 0; i < num; ++i)
        if (Tracked(s, static_cast<int>(index) + i)) {
            SetError(GL_INVALID_OPERATION);
            return;
        }
    for (GLsizei i = 0; i < num; ++i) {
        int r = static_cast<int>(index) + i;
        // Each register takes four values, so the second one reads v[4] to v[7]. Doubles are
        // narrowed to float here.
        for (int c = 0; c < 4; ++c)
            s.parameters[r][c] = static_cast<float>(v[i * 4 + c]);
        MarkDirty(s, r);
    }
}

} // namespace

void APIENTRY entry::glProgramParameter4fNV(GLenum target, GLuint index, GLfloat x, GLfloat y,
                                            GLfloat z, GLfloat w) {
    const GLfloat v[4] = {x, y, z, w};
    SetParameters(target, index, 1, v);
}
void APIENTRY entry::glProgramParameter4dNV(GLenum target, GLuint index, GLdouble x, GLdouble y,
                                            GLdouble z, GLdouble w) {
    const GLdouble v[4] = {x, y, z, w};
    SetParameters(target, index, 1, v);
}
void APIENTRY entry::glProgramParameter4fvNV(GLenum target, GLuint index, const GLfloat* v) {
    SetParameters(target, index, 1, v);
}
void APIENTRY entry::glProgramParameter4dvNV(GLenum target, GLuint index, const GLdouble* v) {
    SetParameters(target, index, 1, v);
}
void APIENTRY entry::glProgramParameters4fvNV(GLenum target, GLuint index, GLsizei num,
                                              const GLfloat* v) {
    SetParameters(target, index, num, v);
}
void APIENTRY entry::glProgramParameters4dvNV(GLenum target, GLuint index, GLsizei num,
                                              const GLdouble* v) {
    SetParameters(target, index, num, v);
}

namespace {

template <typename T> void GetParameter(GLenum target, GLuint index, GLenum pname, T* params) {
    Context* context = OutsideBeginEndWithEnums(target == GL_VERTEX_PROGRAM_NV &&
                                                pname == GL_PROGRAM_PARAMETER_NV);
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    if (index >= static_cast<GLuint>(vp::kParameters)) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    // Without this, a tracked register could return the matrix from before the latest change.
    RefreshTracked(*context);
    for (int c = 0; c < 4; ++c)
        params[c] = static_cast<T>(s.parameters[index][c]);
}

} // namespace

void APIENTRY entry::glGetProgramParameterfvNV(GLenum target, GLuint index, GLenum pname,
                                               GLfloat* params) {
    GetParameter(target, index, pname, params);
}
void APIENTRY entry::glGetProgramParameterdvNV(GLenum target, GLuint index, GLenum pname,
                                               GLdouble* params) {
    GetParameter(target, index, pname, params);
}

namespace {

bool ValidTrackMatrix(Context& context, GLenum matrix) {
    switch (matrix) {
    case GL_NONE:
    case GL_MODELVIEW:
    case GL_PROJECTION:
    case GL_TEXTURE:
    case GL_MODELVIEW_PROJECTION_NV:
        return true;
    case GL_COLOR:
        // Set at start-up from the host's extension string: the colour matrix can be tracked only
        // where GL_ARB_imaging was found.
        return S(context).colorMatrix;
    default:
        if (matrix >= GL_MATRIX0_NV && matrix <= GL_MATRIX7_NV)
            return true;
        // With 4 texture units, GL_TEXTURE0 to GL_TEXTURE0 + 3 are accepted.
        return matrix >= GL_TEXTURE0 &&
               matrix < GL_TEXTURE0 + static_cast<GLenum>(context.textureUnits);
    }
}

// The context of a track-matrix call: both name a group of four registers the same way. Null once
// the error is recorded.
Context* TrackMatrixCall(GLenum target, GLuint address) {
    Context* context = OutsideBeginEndWithEnums(target == GL_VERTEX_PROGRAM_NV);
    // The address must be the first register of a group: 8 is accepted, 10 is not.
    if (context != nullptr &&
        (address % 4 != 0 || address >= static_cast<GLuint>(vp::kParameters))) {
        SetError(GL_INVALID_VALUE);
        return nullptr;
    }
    return context;
}

} // namespace

void APIENTRY entry::glTrackMatrixNV(GLenum target, GLuint address, GLenum matrix,
                                     GLenum transform) {
    Context* context = TrackMatrixCall(target, address);
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    if (!ValidTrackMatrix(*context, matrix) ||
        (transform != GL_IDENTITY_NV && transform != GL_INVERSE_NV &&
         transform != GL_TRANSPOSE_NV && transform != GL_INVERSE_TRANSPOSE_NV)) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    if (matrix == GL_TEXTURE) {
        // The unit active now, not at draw time.
        GLint active = GL_TEXTURE0;
        NVEMU_HOST(glGetIntegerv)(GL_ACTIVE_TEXTURE, &active);
        matrix = static_cast<GLenum>(active);
    }
    // Untracked registers keep the values last tracked into them.
    RefreshTracked(*context);
    // Address 12 selects slot 3.
    TrackedMatrix& t = s.tracked[address / 4];
    t.matrix = matrix;
    t.transform = transform;
    // Recomputed over all slots, since this call may have released the last tracked one.
    s.anyTracked = false;
    for (const TrackedMatrix& other : s.tracked)
        if (other.matrix != GL_NONE)
            s.anyTracked = true;
    // Forgetting the serial lets the next refresh load the new slot when the core's serial is
    // nonzero, even though no matrix has changed since the refresh above.
    s.trackedSerial = 0;
}

void APIENTRY entry::glGetTrackMatrixivNV(GLenum target, GLuint address, GLenum pname,
                                          GLint* params) {
    Context* context = TrackMatrixCall(target, address);
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    const TrackedMatrix& t = s.tracked[address / 4];
    // A slot set up with GL_TEXTURE reports the unit it was resolved to, such as GL_TEXTURE0 + 1.
    // An unknown pname leaves *params unwritten.
    if (pname == GL_TRACK_MATRIX_NV)
        *params = static_cast<GLint>(t.matrix);
    else if (pname == GL_TRACK_MATRIX_TRANSFORM_NV)
        *params = static_cast<GLint>(t.transform);
    else
        SetError(GL_INVALID_ENUM);
}

} // namespace nvemu
