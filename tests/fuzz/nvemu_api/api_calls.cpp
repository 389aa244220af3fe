// The calls, their arguments drawn from the input (valid values mostly, invalid ones now and
// then), and the errors each may raise: the extensions' Errors sections, GL's rules for enums,
// counts and stacks, and INVALID_OPERATION for a call between Begin and End that may not be made
// there. A draw may raise INVALID_OPERATION only where NV_vertex_program says so: vertex program
// mode on without a valid vertex program bound.

#include "api_calls.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace api_fuzz {

namespace {

// ---------------------------------------------------------------------------------------------
// Errors

enum ErrorBits : unsigned {
    // One bit for each error flag, so that the errors of a call, of its row in kCalls and of a
    // whole Begin/End can be joined with | and compared with one mask test in RunCalls. A further
    // value must be a free bit: 1 to 16 and 0x100 are taken.
    kEnum = 1,
    kValue = 2,
    kOperation = 4,
    kOverflow = 8,
    kUnderflow = 16,
    // The five bits together, 0x1F. kUnknownError stays outside it and no row, extra or pending
    // mask holds it, so an error that maps to it becomes a finding as soon as it is read back.
    kAnyListError = kEnum | kValue | kOperation | kOverflow | kUnderflow,
    kUnknownError = 0x100,
};

// Turns one value of glGetError into its bit. Whatever has no bit of its own, GL_OUT_OF_MEMORY
// included, becomes kUnknownError. The result is never 0, which TakeErrors relies on to tell the
// first error from the later ones.
unsigned ErrorBit(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM:
        return kEnum;
    case GL_INVALID_VALUE:
        return kValue;
    case GL_INVALID_OPERATION:
        return kOperation;
    case GL_STACK_OVERFLOW:
        return kOverflow;
    case GL_STACK_UNDERFLOW:
        return kUnderflow;
    default:
        return kUnknownError;
    }
}

// Gives the text for a finding. It tells GL_OUT_OF_MEMORY apart although ErrorBit does not, so a
// finding with the mask 0x100 can still name that error.
const char* ErrorName(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "an unknown error";
    }
}

// ---------------------------------------------------------------------------------------------
// Entry points, fetched as an application fetches them

#define API_FUZZ_PROCS(X)                                                                          \
    X(PFNGLCOMBINERPARAMETERFVNVPROC, CombinerParameterfvNV)                                       \
    X(PFNGLCOMBINERPARAMETERIVNVPROC, CombinerParameterivNV)                                       \
    X(PFNGLCOMBINERPARAMETERFNVPROC, CombinerParameterfNV)                                         \
    X(PFNGLCOMBINERPARAMETERINVPROC, CombinerParameteriNV)                                         \
    X(PFNGLCOMBINERINPUTNVPROC, CombinerInputNV)                                                   \
    X(PFNGLCOMBINEROUTPUTNVPROC, CombinerOutputNV)                                                 \
    X(PFNGLFINALCOMBINERINPUTNVPROC, FinalCombinerInputNV)                                         \
    X(PFNGLGETCOMBINERINPUTPARAMETERFVNVPROC, GetCombinerInputParameterfvNV)                       \
    X(PFNGLGETCOMBINEROUTPUTPARAMETERIVNVPROC, GetCombinerOutputParameterivNV)                     \
    X(PFNGLGETFINALCOMBINERINPUTPARAMETERIVNVPROC, GetFinalCombinerInputParameterivNV)             \
    X(PFNGLCOMBINERSTAGEPARAMETERFVNVPROC, CombinerStageParameterfvNV)                             \
    X(PFNGLGETCOMBINERSTAGEPARAMETERFVNVPROC, GetCombinerStageParameterfvNV)                       \
    X(PFNGLGENPROGRAMSNVPROC, GenProgramsNV)                                                       \
    X(PFNGLDELETEPROGRAMSNVPROC, DeleteProgramsNV)                                                 \
    X(PFNGLBINDPROGRAMNVPROC, BindProgramNV)                                                       \
    X(PFNGLLOADPROGRAMNVPROC, LoadProgramNV)                                                       \
    X(PFNGLISPROGRAMNVPROC, IsProgramNV)                                                           \
    X(PFNGLAREPROGRAMSRESIDENTNVPROC, AreProgramsResidentNV)                                       \
    X(PFNGLREQUESTRESIDENTPROGRAMSNVPROC, RequestResidentProgramsNV)                               \
    X(PFNGLEXECUTEPROGRAMNVPROC, ExecuteProgramNV)                                                 \
    X(PFNGLPROGRAMPARAMETER4FNVPROC, ProgramParameter4fNV)                                         \
    X(PFNGLPROGRAMPARAMETERS4FVNVPROC, ProgramParameters4fvNV)                                     \
    X(PFNGLGETPROGRAMPARAMETERFVNVPROC, GetProgramParameterfvNV)                                   \
    X(PFNGLGETPROGRAMIVNVPROC, GetProgramivNV)                                                     \
    X(PFNGLGETPROGRAMSTRINGNVPROC, GetProgramStringNV)                                             \
    X(PFNGLTRACKMATRIXNVPROC, TrackMatrixNV)                                                       \
    X(PFNGLGETTRACKMATRIXIVNVPROC, GetTrackMatrixivNV)                                             \
    X(PFNGLVERTEXATTRIBPOINTERNVPROC, VertexAttribPointerNV)                                       \
    X(PFNGLVERTEXATTRIB4FNVPROC, VertexAttrib4fNV)                                                 \
    X(PFNGLVERTEXATTRIBS4FVNVPROC, VertexAttribs4fvNV)                                             \
    X(PFNGLGETVERTEXATTRIBFVNVPROC, GetVertexAttribfvNV)                                           \
    X(PFNGLGETVERTEXATTRIBPOINTERVNVPROC, GetVertexAttribPointervNV)                               \
    X(PFNGLACTIVETEXTUREARBPROC, ActiveTextureARB)                                                 \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, ClientActiveTextureARB)                                     \
    X(PFNGLMULTITEXCOORD4FARBPROC, MultiTexCoord4fARB)                                             \
    X(PFNGLSECONDARYCOLOR3FEXTPROC, SecondaryColor3fEXT)                                           \
    X(PFNGLSECONDARYCOLORPOINTEREXTPROC, SecondaryColorPointerEXT)                                 \
    X(PFNGLTEXIMAGE3DEXTPROC, TexImage3DEXT)

// The table of entry points is expanded twice, once here into members that start as null and once
// in Fetch into the lookups. A line added to API_FUZZ_PROCS therefore gives both, and the member's
// name must be the GL name without its "gl" prefix.
struct Procs {
#define API_FUZZ_MEMBER(type, name) type name = nullptr;
    API_FUZZ_PROCS(API_FUZZ_MEMBER)
#undef API_FUZZ_MEMBER
    // The host's own error query, behind the layer.
    GLenum (*hostGetError)() = nullptr;
    // Optional: it stays null when no loaded module exports the symbol. RunCalls tests it before
    // each use and then goes without the check for rejected programs.
    unsigned long (*stats)(const char*) = nullptr;

    // Null when an entry point is missing: the three extensions are not offered.
    const char* Fetch() {
// The member name supplies the string as well: CombinerInputNV is looked up as
// "glCombinerInputNV". The macro contains a return, so the first name that is missing ends Fetch
// and is handed back as a string literal, which the caller may keep without copying.
#define API_FUZZ_FETCH(type, name)                                                                 \
    name = reinterpret_cast<type>(                                                                 \
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("gl" #name)));                       \
    if (name == nullptr)                                                                           \
        return "gl" #name;
        // The members are filled in table order, and those after a missing one stay null. No call
        // may be made through the table unless Fetch returned null.
        API_FUZZ_PROCS(API_FUZZ_FETCH)
#undef API_FUZZ_FETCH
        void* host = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so this never
        // brings in a second GL. Looking the symbol up through that handle, not through the global
        // scope, is what gets past another glGetError loaded earlier. Without a handle
        // hostGetError stays null and the last check of RunCalls is left out.
        if (host != nullptr)
            hostGetError = reinterpret_cast<GLenum (*)()>(dlsym(host, "glGetError"));
        // Searched in the global scope, because the symbol may come from whichever module was
        // loaded. A null result is no failure and does not change what Fetch returns.
        stats =
            reinterpret_cast<unsigned long (*)(const char*)>(dlsym(RTLD_DEFAULT, "nvemu_stats"));
        return nullptr;
    }
};

// ---------------------------------------------------------------------------------------------
// Memory every pointer argument points into: large enough for the largest count, stride and
// image the calls below can ask for, so that an overrun is the layer's.

constexpr int kVertices = 32;
// The largest stride glVertexAttribPointerNV is given here, in bytes: it draws 0 to 16 and
// multiplies by 4. The size of gVertexData is computed from it, so raising it enlarges the array
// too.
constexpr int kMaxStride = 64;
// 33 * 64 / 4 + 64 = 592 floats, or 2368 bytes. The furthest read is vertex 31 at stride 64 and
// offset 12, with four doubles: 12 + 31 * 64 + 32 = 2028 bytes. A larger offset, index or
// attribute type must be checked against this sum.
alignas(16) float gVertexData[(kVertices + 1) * kMaxStride / 4 + 64];
// 8192 bytes. The largest images passed are 4 x 4 texels of at most 16 bytes, 256 bytes in all,
// and the 3D image of 2 x 2 x 2 texels needs 128.
alignas(16) unsigned char gImage[8 * 8 * 8 * 16];
// Filled by FillData with values below kVertices, so an element draw reads only vertices that lie
// inside gVertexData.
unsigned gIndices[kVertices];

// Fills the shared arrays by fixed formulas and without random numbers, so that the same input
// gives the same calls with the same data on every run. Screen calls it once, before any context
// exists, and the calls only read the arrays afterwards.
void FillData() {
    // The remainder runs from 0 to 100, so the values lie between -1 and 1. Element 1, for
    // instance, is 37 / 50 - 1 = -0.26.
    for (std::size_t i = 0; i < sizeof gVertexData / sizeof gVertexData[0]; ++i)
        gVertexData[i] = static_cast<float>((i * 37) % 101) / 50.0f - 1.0f;
    // The cast keeps the low eight bits: element 0 is 7, and element 9 is 268, stored as 12.
    for (std::size_t i = 0; i < sizeof gImage; ++i)
        gImage[i] = static_cast<unsigned char>(i * 29 + 7);
    // 7 and 32 have no common factor, so the result is a permutation: 0, 7, 14, 21, 28, 3 and so
    // on, each vertex once. The order differs from that of glDrawArrays while the range stays the
    // same.
    for (int i = 0; i < kVertices; ++i)
        gIndices[i] = static_cast<unsigned>((i * 7) % kVertices);
}

// ---------------------------------------------------------------------------------------------
// The input

class Input {
  public:
    // Keeps the pointer and copies nothing, so the caller's buffer must outlive the object.
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Tells whether a further call can be started. RunCalls asks only between calls; a call that
    // runs out of input halfway is still made, with zeros from Byte for the rest.
    bool Empty() const { return at_ >= size_; }
    std::size_t Offset() const { return at_; }
    // Past the end this returns 0 and does not move. The other readers then give fixed values: Int
    // its lower bound, Flag false, Float 0 and Pick the first entry of its pool. A truncated input
    // is thus still a complete and repeatable run.
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Both bounds are included. Only one byte is read, so a range of more than 256 values would
    // never reach its upper part, and high must not be below low. Int(-1, 9) has 11 values: byte
    // 12 leaves 1 and gives 0.
    int Int(int low, int high) { return low + Byte() % (high - low + 1); }
    bool Flag() { return Byte() & 1; }
    // Maps one byte to a float. The low values choose the special numbers, among them NaN, the
    // infinities, numbers whose square overflows a float and a denormal; the others give a plain
    // fraction near zero.
    float Float() {
        static const float kSpecial[] = {0,     1,      -1,  0.5f,     -0.5f,     2,     -2,
                                         1e20f, -1e20f, NAN, INFINITY, -INFINITY, 1e-40f};
        // The thirteen special values take the bytes 0 to 12. A value added to the table takes a
        // byte away from the fractions and changes what saved inputs mean.
        const std::uint8_t b = Byte();
        if (b < sizeof kSpecial / sizeof kSpecial[0])
            return kSpecial[b];
        // Steps of 1/64 from byte 13, which gives -115 / 64, about -1.8, to byte 255, which gives
        // 127 / 64, about 1.98.
        return (b - 128) / 64.0f;
    }
    // One of `pool`, or now and then an enum that is wrong here.
    template <std::size_t N> GLenum Pick(const GLenum (&pool)[N]) {
        // An entry here can still be right for some pools: 0 is also GL_ZERO and GL_NONE, and
        // GL_TEXTURE_2D may be enabled. This does no harm, since RunCalls objects only to errors
        // that are not allowed and never to one that fails to appear.
        static const GLenum kWrong[] = {0,      0x1234,           GL_TEXTURE_2D, GL_RGBA,
                                        0xFFFF, GL_SPARE1_NV + 1, GL_TEXTURE31,  GL_ALPHA};
        // One byte decides both things. 240 to 255, a sixteenth of all values, take a wrong enum,
        // two bytes for each of the eight. The rest is spread over the pool by remainder, so with
        // five entries byte 7 gives entry 2.
        const std::uint8_t b = Byte();
        if (b >= 240)
            return kWrong[b % (sizeof kWrong / sizeof kWrong[0])];
        return pool[b % N];
    }
    // `count` bytes of the input, or fewer at its end.
    std::vector<std::uint8_t> Bytes(std::size_t count) {
        // size_ - at_ cannot wrap, because Byte and this method never move at_ past size_. Near
        // the end the result is shorter than asked for, or empty, and callers must take the length
        // from the vector.
        const std::size_t taken = count < size_ - at_ ? count : size_ - at_;
        std::vector<std::uint8_t> bytes(data_ + at_, data_ + at_ + taken);
        // Moves on only by what was really copied, which keeps at_ at or below size_.
        at_ += taken;
        return bytes;
    }

  private:
    // Not owned, and never written through.
    const std::uint8_t* data_;
    std::size_t size_;
    // The index of the next unread byte. It only grows and never passes size_.
    std::size_t at_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Enum pools

const GLenum kCombinerParameters[] = {GL_NUM_GENERAL_COMBINERS_NV, GL_COLOR_SUM_CLAMP_NV,
                                      GL_CONSTANT_COLOR0_NV, GL_CONSTANT_COLOR1_NV};
// The order and length of each pool are part of the input's meaning, for Pick takes the byte
// modulo the number of entries. Adding, removing or moving an entry makes saved inputs replay as
// other calls.
const GLenum kStages[] = {GL_COMBINER0_NV, GL_COMBINER1_NV, GL_COMBINER2_NV, GL_COMBINER3_NV,
                          GL_COMBINER4_NV, GL_COMBINER5_NV, GL_COMBINER6_NV, GL_COMBINER7_NV};
// The wrong enums of Pick also hold GL_ALPHA and GL_RGBA, so for this pool some of the rare picks
// are a valid portion and others only look like one.
const GLenum kPortions[] = {GL_RGB, GL_ALPHA};
const GLenum kVariables[] = {GL_VARIABLE_A_NV, GL_VARIABLE_B_NV, GL_VARIABLE_C_NV,
                             GL_VARIABLE_D_NV};
// The final combiner has the variables E, F and G besides the four of a general stage, hence a
// pool of its own.
const GLenum kFinalVariables[] = {GL_VARIABLE_A_NV, GL_VARIABLE_B_NV, GL_VARIABLE_C_NV,
                                  GL_VARIABLE_D_NV, GL_VARIABLE_E_NV, GL_VARIABLE_F_NV,
                                  GL_VARIABLE_G_NV};
const GLenum kRegisters[] = {GL_ZERO,         GL_CONSTANT_COLOR0_NV, GL_CONSTANT_COLOR1_NV,
                             GL_FOG,          GL_PRIMARY_COLOR_NV,   GL_SECONDARY_COLOR_NV,
                             GL_SPARE0_NV,    GL_SPARE1_NV,          GL_TEXTURE0_ARB,
                             GL_TEXTURE1_ARB, GL_TEXTURE2_ARB,       GL_TEXTURE3_ARB};
// Unlike kRegisters this holds the product of E and F and the sum of spare 0 and the secondary
// color, which only the final combiner can read.
const GLenum kFinalInputs[] = {
    GL_ZERO,         GL_CONSTANT_COLOR0_NV, GL_CONSTANT_COLOR1_NV,
    GL_FOG,          GL_PRIMARY_COLOR_NV,   GL_SECONDARY_COLOR_NV,
    GL_SPARE0_NV,    GL_SPARE1_NV,          GL_TEXTURE0_ARB,
    GL_TEXTURE1_ARB, GL_E_TIMES_F_NV,       GL_SPARE0_PLUS_SECONDARY_COLOR_NV};
const GLenum kMappings[] = {GL_UNSIGNED_IDENTITY_NV, GL_UNSIGNED_INVERT_NV,  GL_EXPAND_NORMAL_NV,
                            GL_EXPAND_NEGATE_NV,     GL_HALF_BIAS_NORMAL_NV, GL_HALF_BIAS_NEGATE_NV,
                            GL_SIGNED_IDENTITY_NV,   GL_SIGNED_NEGATE_NV};
const GLenum kUsages[] = {GL_RGB, GL_ALPHA, GL_BLUE};
// GL_DISCARD_NV stands twice on purpose of weight: of the 240 bytes that draw from the pool it
// gets 60, each other register 30. Three outputs are drawn one by one, and discarding is the one
// choice they may share without an INVALID_OPERATION.
const GLenum kOutputs[] = {GL_DISCARD_NV,   GL_PRIMARY_COLOR_NV, GL_SECONDARY_COLOR_NV,
                           GL_SPARE0_NV,    GL_SPARE1_NV,        GL_TEXTURE0_ARB,
                           GL_TEXTURE1_ARB, GL_DISCARD_NV};
const GLenum kScales[] = {GL_NONE, GL_SCALE_BY_TWO_NV, GL_SCALE_BY_FOUR_NV,
                          GL_SCALE_BY_ONE_HALF_NV};
const GLenum kBiases[] = {GL_NONE, GL_BIAS_BY_NEGATIVE_ONE_HALF_NV};
const GLenum kInputQueries[] = {GL_COMBINER_INPUT_NV, GL_COMBINER_MAPPING_NV,
                                GL_COMBINER_COMPONENT_USAGE_NV};
const GLenum kOutputQueries[] = {GL_COMBINER_AB_DOT_PRODUCT_NV, GL_COMBINER_CD_DOT_PRODUCT_NV,
                                 GL_COMBINER_MUX_SUM_NV,        GL_COMBINER_SCALE_NV,
                                 GL_COMBINER_BIAS_NV,           GL_COMBINER_AB_OUTPUT_NV,
                                 GL_COMBINER_CD_OUTPUT_NV,      GL_COMBINER_SUM_OUTPUT_NV};
const GLenum kStageParameters[] = {GL_CONSTANT_COLOR0_NV, GL_CONSTANT_COLOR1_NV};
// Drawn only when glTexEnvi has picked GL_SHADER_OPERATION_NV as its parameter. Nothing arranges
// the stages into a consistent shader; an operation that needs certain earlier stages may well be
// set without them.
const GLenum kShaderOperations[] = {GL_NONE,
                                    GL_TEXTURE_1D,
                                    GL_TEXTURE_2D,
                                    GL_TEXTURE_RECTANGLE_NV,
                                    GL_TEXTURE_CUBE_MAP_ARB,
                                    GL_TEXTURE_3D,
                                    GL_PASS_THROUGH_NV,
                                    GL_CULL_FRAGMENT_NV,
                                    GL_OFFSET_TEXTURE_2D_NV,
                                    GL_OFFSET_TEXTURE_2D_SCALE_NV,
                                    GL_OFFSET_TEXTURE_RECTANGLE_NV,
                                    GL_OFFSET_TEXTURE_RECTANGLE_SCALE_NV,
                                    GL_DEPENDENT_AR_TEXTURE_2D_NV,
                                    GL_DEPENDENT_GB_TEXTURE_2D_NV,
                                    GL_DOT_PRODUCT_NV,
                                    GL_DOT_PRODUCT_DEPTH_REPLACE_NV,
                                    GL_DOT_PRODUCT_TEXTURE_2D_NV,
                                    GL_DOT_PRODUCT_TEXTURE_RECTANGLE_NV,
                                    GL_DOT_PRODUCT_TEXTURE_CUBE_MAP_NV,
                                    GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV,
                                    GL_DOT_PRODUCT_REFLECT_CUBE_MAP_NV,
                                    GL_DOT_PRODUCT_CONST_EYE_REFLECT_CUBE_MAP_NV,
                                    GL_DOT_PRODUCT_TEXTURE_3D_NV,
                                    GL_OFFSET_PROJECTIVE_TEXTURE_2D_NV,
                                    GL_OFFSET_HILO_TEXTURE_2D_NV,
                                    GL_DEPENDENT_HILO_TEXTURE_2D_NV,
                                    GL_DEPENDENT_RGB_TEXTURE_3D_NV,
                                    GL_DEPENDENT_RGB_TEXTURE_CUBE_MAP_NV,
                                    GL_DOT_PRODUCT_PASS_THROUGH_NV,
                                    GL_DOT_PRODUCT_TEXTURE_1D_NV,
                                    GL_DOT_PRODUCT_AFFINE_DEPTH_REPLACE_NV};
// Shared by setting and querying. The values are drawn without regard to the parameter, so many
// pairs do not fit together; the rows of the glTexEnv calls allow the INVALID_ENUM and
// INVALID_OPERATION that may follow.
const GLenum kShaderParameters[] = {GL_SHADER_OPERATION_NV,
                                    GL_CULL_MODES_NV,
                                    GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV,
                                    GL_PREVIOUS_TEXTURE_INPUT_NV,
                                    GL_OFFSET_TEXTURE_MATRIX_NV,
                                    GL_OFFSET_TEXTURE_SCALE_NV,
                                    GL_OFFSET_TEXTURE_BIAS_NV,
                                    GL_CONST_EYE_NV,
                                    GL_SHADER_CONSISTENT_NV};
// A mix of values for several parameters: comparisons for the cull modes, mappings for the dot
// product and texture units for the previous input.
const GLenum kShaderValues[] = {GL_LESS,
                                GL_GEQUAL,
                                GL_UNSIGNED_IDENTITY_NV,
                                GL_EXPAND_NORMAL_NV,
                                GL_FORCE_BLUE_TO_ONE_NV,
                                GL_TEXTURE0_ARB,
                                GL_TEXTURE1_ARB,
                                GL_TEXTURE2_ARB,
                                GL_TEXTURE3_ARB};
const GLenum kEnvModes[] = {GL_MODULATE, GL_REPLACE, GL_DECAL,  GL_BLEND,
                            GL_ADD,      GL_NONE,    GL_COMBINE};
// The target is drawn apart from the parameter, so an environment mode can also be sent to
// GL_TEXTURE_SHADER_NV and a shader parameter to GL_TEXTURE_ENV.
const GLenum kEnvTargets[] = {GL_TEXTURE_ENV, GL_TEXTURE_SHADER_NV};
// Some of these, such as the texture targets, belong to the active texture unit. That is why
// glEnable, glDisable and glIsEnabled ask UsesTheActiveUnit first.
const GLenum kCaps[] = {GL_REGISTER_COMBINERS_NV,
                        GL_PER_STAGE_CONSTANTS_NV,
                        GL_TEXTURE_SHADER_NV,
                        GL_VERTEX_PROGRAM_NV,
                        GL_VERTEX_PROGRAM_POINT_SIZE_NV,
                        GL_VERTEX_PROGRAM_TWO_SIDE_NV,
                        GL_TEXTURE_1D,
                        GL_TEXTURE_2D,
                        GL_TEXTURE_3D,
                        GL_TEXTURE_RECTANGLE_NV,
                        GL_TEXTURE_CUBE_MAP_ARB,
                        GL_FOG,
                        GL_COLOR_SUM_EXT,
                        GL_CLIP_PLANE0,
                        GL_LIGHTING,
                        GL_MAP1_VERTEX_ATTRIB0_4_NV,
                        GL_MAP2_VERTEX_ATTRIB3_4_NV};
// Each array named here is given a pointer into gVertexData by MakeContext. An array added to the
// pool needs a pointer there as well, or enabling it would let a draw read from address null.
const GLenum kClientArrays[] = {GL_VERTEX_ARRAY,
                                GL_COLOR_ARRAY,
                                GL_TEXTURE_COORD_ARRAY,
                                GL_SECONDARY_COLOR_ARRAY_EXT,
                                GL_VERTEX_ATTRIB_ARRAY0_NV,
                                GL_VERTEX_ATTRIB_ARRAY1_NV,
                                GL_VERTEX_ATTRIB_ARRAY3_NV,
                                GL_VERTEX_ATTRIB_ARRAY6_NV,
                                GL_VERTEX_ATTRIB_ARRAY8_NV,
                                GL_VERTEX_ATTRIB_ARRAY15_NV};
const GLenum kTextureTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D,
                                  GL_TEXTURE_RECTANGLE_NV, GL_TEXTURE_CUBE_MAP_ARB};
// The proxy target stores no image, and two faces stand for the cube map. glGetTexLevelParameteriv
// draws from the same pool and so asks about the targets glTexImage2D may have set.
const GLenum kImageTargets[] = {GL_TEXTURE_2D, GL_TEXTURE_RECTANGLE_NV,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB,
                                GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB, GL_PROXY_TEXTURE_2D};
const GLenum kInternalFormats[] = {GL_RGBA8,
                                   GL_LUMINANCE8,
                                   GL_ALPHA,
                                   GL_HILO_NV,
                                   GL_HILO16_NV,
                                   GL_SIGNED_HILO_NV,
                                   GL_SIGNED_HILO8_NV,
                                   GL_DSDT_NV,
                                   GL_DSDT8_NV,
                                   GL_DSDT_MAG_NV,
                                   GL_DSDT8_MAG8_NV,
                                   GL_DSDT_MAG_INTENSITY_NV,
                                   GL_DSDT8_MAG8_INTENSITY8_NV,
                                   GL_SIGNED_RGBA_NV,
                                   GL_SIGNED_RGB_UNSIGNED_ALPHA_NV,
                                   GL_SIGNED_LUMINANCE_ALPHA_NV,
                                   GL_SIGNED_INTENSITY8_NV};
const GLenum kPixelFormats[] = {GL_RGBA,    GL_RGB,     GL_LUMINANCE,   GL_ALPHA,
                                GL_HILO_NV, GL_DSDT_NV, GL_DSDT_MAG_NV, GL_DSDT_MAG_VIB_NV};
// Formats and types are drawn separately, so a packed type often meets a format it does not fit;
// the image calls allow INVALID_OPERATION for that. No type is wider than 4 bytes for each
// component, which gives the 16 bytes per pixel that gImage and the read buffers are sized for.
const GLenum kPixelTypes[] = {GL_UNSIGNED_BYTE,
                              GL_BYTE,
                              GL_SHORT,
                              GL_FLOAT,
                              GL_UNSIGNED_INT_S8_S8_8_8_NV,
                              GL_UNSIGNED_INT_8_8_S8_S8_REV_NV};
const GLenum kTexParameters[] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                 GL_TEXTURE_BORDER_VALUES_NV, GL_TEXTURE_BORDER_COLOR};
const GLenum kTexParameterValues[] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST,
                                      GL_CLAMP_TO_EDGE, GL_REPEAT};
const GLenum kPrimitives[] = {GL_POINTS,         GL_LINES,        GL_LINE_STRIP, GL_TRIANGLES,
                              GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,      GL_POLYGON};
const GLenum kIndexTypes[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT};
// The widest type takes 4 bytes, which the 16-byte array in glCallLists relies on for its four
// names. A type added here also needs its layout in WriteListName, whose default case writes
// single bytes.
const GLenum kListTypes[] = {GL_UNSIGNED_BYTE, GL_BYTE,   GL_UNSIGNED_SHORT, GL_SHORT,
                             GL_UNSIGNED_INT,  GL_INT,    GL_FLOAT,          GL_2_BYTES,
                             GL_3_BYTES,       GL_4_BYTES};
const GLenum kListModes[] = {GL_COMPILE, GL_COMPILE_AND_EXECUTE};
const GLenum kProgramTargets[] = {GL_VERTEX_PROGRAM_NV, GL_VERTEX_STATE_PROGRAM_NV};
// A pool with one entry, not a constant, so that Pick still reads a byte and now and then passes a
// wrong target.
const GLenum kVertexProgramTarget[] = {GL_VERTEX_PROGRAM_NV};
const GLenum kProgramQueries[] = {GL_PROGRAM_TARGET_NV, GL_PROGRAM_LENGTH_NV,
                                  GL_PROGRAM_RESIDENT_NV};
const GLenum kTrackedMatrices[] = {GL_NONE,       GL_MODELVIEW,    GL_PROJECTION,
                                   GL_TEXTURE,    GL_TEXTURE1_ARB, GL_MODELVIEW_PROJECTION_NV,
                                   GL_MATRIX0_NV, GL_MATRIX7_NV,   GL_COLOR};
const GLenum kTransforms[] = {GL_IDENTITY_NV, GL_INVERSE_NV, GL_TRANSPOSE_NV,
                              GL_INVERSE_TRANSPOSE_NV};
const GLenum kTrackQueries[] = {GL_TRACK_MATRIX_NV, GL_TRACK_MATRIX_TRANSFORM_NV};
const GLenum kAttribQueries[] = {GL_ATTRIB_ARRAY_SIZE_NV, GL_ATTRIB_ARRAY_STRIDE_NV,
                                 GL_ATTRIB_ARRAY_TYPE_NV, GL_CURRENT_ATTRIB_NV};
// GL_DOUBLE is the widest: four of them make a 32-byte attribute, the size counted for the end of
// gVertexData.
const GLenum kAttribTypes[] = {GL_FLOAT, GL_SHORT, GL_UNSIGNED_BYTE, GL_DOUBLE};
const GLenum kMatrixModes[] = {GL_MODELVIEW,  GL_PROJECTION, GL_TEXTURE,
                               GL_MATRIX0_NV, GL_MATRIX3_NV, GL_COLOR};
// Pick returns a single entry, so a combination of bits has to be an entry itself, like the last
// one. The wrong enums can come out as masks too; the row for glPushAttrib allows only the stack
// overflow for them.
const GLenum kAttribBits[] = {GL_TEXTURE_BIT,          GL_ENABLE_BIT,    GL_ALL_ATTRIB_BITS,
                              GL_PIXEL_MODE_BIT,       GL_TRANSFORM_BIT, GL_CURRENT_BIT,
                              GL_FOG_BIT | GL_EVAL_BIT};
const GLenum kClientBits[] = {GL_CLIENT_VERTEX_ARRAY_BIT, GL_CLIENT_PIXEL_STORE_BIT,
                              GL_CLIENT_ALL_ATTRIB_BITS};
// Several of these return more than one number, a constant color for example four. The calls that
// use the pool therefore pass arrays of 16.
const GLenum kQueries[] = {GL_NUM_GENERAL_COMBINERS_NV,
                           GL_MAX_GENERAL_COMBINERS_NV,
                           GL_COLOR_SUM_CLAMP_NV,
                           GL_CONSTANT_COLOR0_NV,
                           GL_VERTEX_PROGRAM_BINDING_NV,
                           GL_PROGRAM_ERROR_POSITION_NV,
                           GL_MAX_TRACK_MATRICES_NV,
                           GL_MAX_TRACK_MATRIX_STACK_DEPTH_NV,
                           GL_CURRENT_MATRIX_NV,
                           GL_CURRENT_MATRIX_STACK_DEPTH_NV,
                           GL_MAX_TEXTURE_UNITS_ARB,
                           GL_TEXTURE_BINDING_2D,
                           GL_HI_SCALE_NV,
                           GL_VIBRANCE_BIAS_NV,
                           GL_MATRIX_MODE,
                           GL_REGISTER_COMBINERS_NV,
                           GL_TEXTURE_SHADER_NV};

// ---------------------------------------------------------------------------------------------
// The run

struct Tracked {
    // 0, or the mode of the glNewList that is open. The two modes matter: with GL_COMPILE commands
    // are only recorded, with GL_COMPILE_AND_EXECUTE they run as well and can open a real Begin.
    GLenum compiling = 0;
    // Means something only while compiling is not 0; glEndList leaves the old name standing. It is
    // below 8, so it can be used as a shift and as an index into Run::calls.
    GLuint compilingList = 0;
    // A Begin was compiled into the list being compiled and no End yet.
    bool compiledBegin = false;
    // Set once a glBegin ran without an error. From then until glEnd errors cannot be read, so
    // RunCalls gathers the permitted ones in pending.
    bool inBegin = false;
    // A list was called that may have left a Begin open.
    bool beginUnknown = false;
    // The errors that calls made since the Begin may raise.
    unsigned pending = 0;
    // A vertex was compiled since the Begin.
    bool compiledVertex = false;
};

// The state of one run, handed to each row of kCalls. Tracked is kept for each context, whereas
// the list masks and calls are kept once, because both contexts share their display lists.
struct Run {
    Input in;
    // A reference to the table in the static object of Screen, which outlives each run.
    const Procs& gl;
    bool trace;
    // Index 0 is the context every run starts with, index 1 the one it may make later. The order
    // is the same as in the contexts array of RunCalls.
    Tracked tracked[2];
    int current = 0;
    // The names 1 to 7 that are lists (a bit each), in the contexts' one share group, those
    // that may leave a Begin open when called, and those that may end one.
    unsigned lists = 0xFE;
    // Bit n stands for list n. The bits are set while a list is compiled, cleared when its name is
    // compiled anew or deleted, and read by MayRun.
    unsigned opensBegin = 0;
    unsigned endsBegin = 0;
    // The lists each list calls (glCallLists, whose list base may move its names, calls all).
    unsigned calls[8] = {};
    // The call just made may have left a Begin open, or ended one (a list called).
    bool mayOpenBegin = false;
    bool mayEndBegin = false;
    // Errors a call may raise beyond its row's, decided as it is made.
    unsigned extra = 0;

    // The record of the context that is current. current has to change together with
    // glXMakeContextCurrent, or the notes go to the wrong context.
    Tracked& t() { return tracked[current]; }
    // Prints one line to stderr when tracing is on. The rows call it before the GL call, so that
    // after a crash the last line printed names the call that caused it. The attribute counts the
    // hidden object as argument 1, which makes the format number 2.
    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (!trace)
            return;
        va_list arguments;
        va_start(arguments, format);
        std::vfprintf(stderr, format, arguments);
        va_end(arguments);
        std::fputc('\n', stderr);
    }
};

// The list the host is compiling, or 0, asked without reading errors; -1 inside a Begin, where
// the host refuses the query. After a list that may have left a Begin open, it tells whether
// glNewList and glEndList took: a list compiled unseen would take calls of names that are no
// list, which Mesa 22.3.6 alone crashes on between a compiled Begin and End.
GLint ListBeingCompiled() {
    // A refused query writes nothing, so this starting value is what the caller gets inside a
    // Begin.
    GLint list = -1;
    glGetIntegerv(GL_LIST_INDEX, &list);
    return list;
}

// Small names, so that calls meet each other's objects.
GLuint Name(Run& r) {
    // Names 0 to 7 serve programs and lists alike. All of them fit the eight-bit masks and the
    // eight entries of calls. 0 is included deliberately: it is no list and no program, and each
    // caller has to cope with it.
    return static_cast<GLuint>(r.in.Int(0, 7));
}

// Mesa 22.3.6 alone overruns a buffer at glEndList when a primitive being compiled sets an
// attribute after its first vertex, or is still open: no attribute call then, and no glEndList
// before its glEnd. The same calls are made everywhere else.
bool AttributeSkipped(Run& r) {
    // compiledVertex alone is not enough to ask, for a vertex matters here only while a list is
    // open; without one attributes may follow vertices freely.
    const Tracked& t = r.t();
    return t.compiling != 0 && t.compiledVertex;
}

void VertexMade(Run& r) {
    // To be called after every command that emits a vertex: glVertex3f, glArrayElement and the
    // attribute calls that write attribute 0. inBegin counts as well, because with
    // GL_COMPILE_AND_EXECUTE the Begin is recorded in the list although compiledBegin stays false.
    Tracked& t = r.t();
    if (t.compiling != 0 && (t.compiledBegin || t.inBegin))
        t.compiledVertex = true;
}

// After a call of lists: whether they may have left a Begin open or ended one, and so the list
// being compiled too.
void CalledLists(Run& r, bool mayOpenBegin, bool mayEndBegin) {
    // With GL_COMPILE the call was only recorded and the context is as it was. With no list open,
    // or with GL_COMPILE_AND_EXECUTE, it also ran and may have changed whether a Begin is open.
    const bool runs = r.t().compiling != GL_COMPILE;
    r.mayOpenBegin = mayOpenBegin && runs;
    r.mayEndBegin = mayEndBegin && runs;
    // The bit of the list being compiled, or 0 when there is none, in which case the two updates
    // below change nothing. The list takes over the effects of those it calls, whether they ran
    // just now or not.
    const unsigned compiled = r.t().compiling != 0 ? 1u << r.t().compilingList : 0;
    if (mayOpenBegin)
        r.opensBegin |= compiled;
    if (mayEndBegin)
        r.endsBegin |= compiled;
}

// Whether list `from` calls list `to`, directly or through others.
bool Reaches(const Run& r, GLuint from, GLuint to) {
    // Follows the calls until nothing new turns up. If list 1 calls 2 and list 2 calls 3, reached
    // grows from {2} to {2, 3} and list 3 is found from 1. Each list is expanded once, so a circle
    // of calls ends too. The list asked about counts as reached only if some path leads back to
    // it.
    unsigned reached = r.calls[from], seen = 0;
    while (reached & ~seen) {
        const unsigned fresh = reached & ~seen;
        seen |= fresh;
        for (GLuint list = 1; list < 8; ++list)
            if (fresh >> list & 1)
                reached |= r.calls[list];
    }
    return reached >> to & 1;
}

// Whether calling `called` (a bit per list) runs one of `marked`: one of them, or a list they
// call when they run (`marked`: those with a Begin without its End, or with an End).
bool MayRun(const Run& r, unsigned called, unsigned marked) {
    // Starts with the called lists and adds what they reach. With 1 called, 1 calling 2 and only 2
    // marked, reached becomes {1, 2} and the answer is yes. It says what may happen and not what
    // will, since a Begin opened by one list may be ended by the next.
    unsigned reached = called;
    for (GLuint list = 1; list < 8; ++list)
        if (called >> list & 1)
            for (GLuint other = 1; other < 8; ++other)
                if (Reaches(r, list, other))
                    reached |= 1u << other;
    return (reached & marked) != 0;
}

// The lists a list being compiled may call: no list that calls it back, for lists that call
// each other run in exponential time up to the nesting limit, with the layer and without.
unsigned CallableLists(const Run& r, GLuint compiling) {
    // Returns a bit for each list that exists, is not the one being compiled and does not reach
    // it. With lists 1, 2 and 3, of which 2 calls 3, compiling 3 leaves only list 1. Keeping to
    // this mask while compiling keeps the graph of calls free of circles.
    unsigned callable = 0;
    for (GLuint list = 1; list < 8; ++list)
        if ((r.lists >> list & 1) && list != compiling && !Reaches(r, list, compiling))
            callable |= 1u << list;
    return callable;
}

// A list name for glCallList(s). While a list is being compiled, one of CallableLists, or 0 when
// there is none (the call is then not made): Mesa 22.3.6 alone crashes at glEndList after
// compiling a call of a name that is no list (0, say), or of the list itself, inside a compiled
// Begin/End.
GLuint ListToCall(Run& r) {
    // Drawn before anything is decided, so the call uses up the same number of input bytes in
    // either case. Outside a list the name goes out as it is, even 0 or a deleted one, since GL
    // ignores calls of names that are no list.
    const GLuint name = Name(r);
    const Tracked& t = r.t();
    if (t.compiling == 0)
        return name;
    // Worked out anew each time, as the set changes with every list finished, deleted or called.
    const unsigned callable = CallableLists(r, t.compilingList);
    if (callable == 0)
        return 0;
    // Walks upward from the drawn name and around past 7 to the next callable one: with only list
    // 2 callable, name 6 tries 6, 7, 0, 1 and 2. The loop has no end condition of its own; it ends
    // because callable has at least one of the bits 1 to 7 here.
    for (GLuint candidate = name;; candidate = (candidate + 1) % 8)
        if (callable & (1u << candidate))
            return candidate;
}

// Writes list name `name` as the `index`th of an array of `type` (glCallLists' types).
void WriteListName(unsigned char* ids, GLenum type, int index, GLuint name) {
    // The names are below 8, so one byte holds them and the signed and unsigned types share a
    // layout. The buffer must be zeroed beforehand, since the cases for GL_2_BYTES, GL_3_BYTES and
    // GL_4_BYTES write just one byte of each name.
    switch (type) {
    case GL_UNSIGNED_SHORT:
    case GL_SHORT: {
        // memcpy and not a cast pointer, because ids is a byte array without any promised
        // alignment for wider types.
        const unsigned short value = static_cast<unsigned short>(name);
        std::memcpy(ids + 2 * index, &value, 2);
        break;
    }
    case GL_UNSIGNED_INT:
    case GL_INT:
        std::memcpy(ids + 4 * index, &name, 4);
        break;
    // The name has to be converted to a float value here; copying the integer's bits would give a
    // tiny number that truncates to 0.
    case GL_FLOAT: {
        const float value = static_cast<float>(name);
        std::memcpy(ids + 4 * index, &value, 4);
        break;
    }
    case GL_2_BYTES:
        // These three types hold the most significant byte first whatever the machine's byte
        // order, so a small name goes into the last byte. Entry 1 of GL_3_BYTES lands at index 3 *
        // 1 + 2 = 5.
        ids[2 * index + 1] = static_cast<unsigned char>(name);
        break;
    case GL_3_BYTES:
        ids[3 * index + 2] = static_cast<unsigned char>(name);
        break;
    case GL_4_BYTES:
        ids[4 * index + 3] = static_cast<unsigned char>(name);
        break;
    default:
        // GL_BYTE and GL_UNSIGNED_BYTE, and also a wrong type from Pick. For the latter the
        // content does not matter, as the call is expected to fail on the type.
        ids[index] = static_cast<unsigned char>(name);
        break;
    }
}

// Drains every pending error into a mask (bounded: a stuck error is a finding of its own).
unsigned TakeErrors(GLenum* first = nullptr) {
    // GL may hold several error flags at once and glGetError clears one per call, so one reading
    // is not enough. Outside Begin and End only: inside, the query returns 0 and itself raises
    // INVALID_OPERATION.
    unsigned errors = 0;
    for (int i = 0; i < 16; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            return errors;
        // errors is still 0 only before the first error has been added, so this stores the first
        // and leaves it alone afterwards. Without any error the caller's value is untouched.
        if (first != nullptr && errors == 0)
            *first = error;
        errors |= ErrorBit(error);
    }
    // Sixteen readings and still an error: the extra bit is in no allowed mask, so the caller
    // reports it instead of looping for ever.
    return errors | kUnknownError;
}

// Whether a draw about to be made may raise INVALID_OPERATION: vertex program mode on without a
// vertex program bound (NV_vertex_program, ARB_vertex_program's Begin rule). Asked through the
// layer, outside Begin/End only.
bool DrawMayFail(Run& r) {
    Tracked& t = r.t();
    // The queries below would be errors themselves inside a Begin, so the answer is the generous
    // one: the draw may fail. This is also right for glBegin and glArrayElement, which may be
    // called there.
    if (t.inBegin || t.beginUnknown)
        return true;
    if (t.compiling == GL_COMPILE)
        return false; // recorded, not run
    bool mayFail = false;
    if (glIsEnabled(GL_VERTEX_PROGRAM_NV)) {
        // Both numbers start at 0, so with no program bound, or with a query that fails, target
        // differs from GL_VERTEX_PROGRAM_NV and the draw may fail. Only a program that exists and
        // has the vertex target makes the answer no.
        GLint bound = 0;
        glGetIntegerv(GL_VERTEX_PROGRAM_BINDING_NV, &bound);
        GLint target = 0;
        if (bound != 0)
            r.gl.GetProgramivNV(static_cast<GLuint>(bound), GL_PROGRAM_TARGET_NV, &target);
        mayFail = target != GL_VERTEX_PROGRAM_NV;
    }
    // Discards what the queries above raised, so that it is not charged to the draw. Nothing else
    // is lost, because RunCalls has emptied the error flags after the call before.
    TakeErrors();
    return mayFail;
}

// Called by each row that draws, ahead of the GL call itself, and by glBegin. It widens only the
// allowance of the current call: RunCalls sets extra back to 0 before every call.
void Draws(Run& r) {
    if (DrawMayFail(r))
        r.extra |= kOperation;
}

// A texture unit is active beyond the fixed-function ones (the host accepts units up to its
// combined image units): its environment and enables are then INVALID_OPERATION (GL 2.0, 3.8).
void UsesTheActiveUnit(Run& r) {
    // Inside a Begin the queries cannot be made. The calls that use this are not allowed there, so
    // RunCalls permits INVALID_OPERATION for them in any case.
    const Tracked& t = r.t();
    if (t.inBegin || t.beginUnknown)
        return;
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // The fallback of 8 stands if the host does not know the query. glActiveTextureARB is given
    // units 0 to 8 here, so with eight coordinate sets unit 8 is the first one beyond: 8 >= 8
    // allows the error, 7 does not.
    GLint units = 8;
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &units);
    // Clears errors of the two queries before the real call is made.
    TakeErrors();
    if (active - GL_TEXTURE0 >= units)
        r.extra |= kOperation;
}

// Program texts: valid ones of each kind, which the input may cut short or change a byte of, or
// the input's own bytes.
const char* const kPrograms[] = {
    "!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[COL0], v[COL0];\nMOV o[TEX0], v[TEX0];\nEND",
    ("!!VP1.0\nDP4 o[HPOS].x, c[0], v[OPOS];\nDP4 o[HPOS].y, c[1], v[OPOS];\n"
     "DP4 o[HPOS].z, c[2], v[OPOS];\nDP4 o[HPOS].w, c[3], v[OPOS];\nMUL o[COL0], v[COL0], c[4];\n"
     "MOV o[TEX1], v[TEX1];\nMOV o[FOGC].x, v[FOGC].x;\nEND"),
    ("!!VP1.0\nARL A0.x, v[1].x;\nMOV o[HPOS], v[0];\nMOV o[COL0], c[A0.x+4];\n"
     "LIT R0, v[6];\nEXP R1, R0.x;\nMAD o[TEX2], R1, c[95], -R0.yzwx;\nEND"),
    "!!VP1.1\nOPTION NV_position_invariant;\nDPH R0.x, v[3], c[8];\nMOV o[COL0], R0.x;\nEND",
    "!!VSP1.0\nMOV c[8], v[0];\nADD c[9], c[8], c[9];\nEND",
    "!!VSP1.0\nDP4 c[10].x, c[0], v[0];\nRCP c[11], c[10].x;\nEND",
};

// Builds the text for glLoadProgramNV and may return it empty. One byte picks the source: 224 and
// above take up to 63 raw input bytes, the others one of the texts by remainder. A second byte
// then decides whether that text stays whole.
std::vector<std::uint8_t> ProgramText(Run& r) {
    const std::uint8_t how = r.in.Byte();
    if (how >= 224)
        return r.in.Bytes(r.in.Byte() % 64);
    const char* text = kPrograms[how % (sizeof kPrograms / sizeof kPrograms[0])];
    std::vector<std::uint8_t> bytes(text, text + std::strlen(text));
    const std::uint8_t change = r.in.Byte();
    // Below 128 the text is left as it is, half of the cases, so that valid programs get loaded
    // often enough for other calls to use them.
    if (change >= 128 && !bytes.empty()) {
        // Scales a byte to a position in the text. The largest, 255, still gives a position below
        // the size, so the write below stays inside. For 100 characters, byte 128 gives position
        // 50; from 192 up the text is cut there, and position 0 leaves it empty.
        const std::size_t at = r.in.Byte() * bytes.size() / 256;
        if (change >= 192)
            bytes.resize(at);
        else
            bytes[at] = r.in.Byte();
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// The calls

struct Call {
    // More than a label: RunCalls recognises glBegin, glEnd and glEndList by comparing this
    // string, so a changed spelling would switch their handling off.
    const char* name;
    // The errors the specifications list for the call.
    unsigned errors;
    // The call may be made between Begin and End.
    bool insideBeginEnd;
    // A plain function pointer. The function draws its arguments from Run::in, traces and makes
    // the call, or returns without making it when a rule forbids it; RunCalls then simply finds no
    // error.
    void (*make)(Run&);
};

// The body is passed as the variable arguments because braces do not protect commas from the
// preprocessor, and __VA_ARGS__ puts them back. The + turns the lambda into a function pointer,
// which works only without captures, so all state has to come through Run.
#define CALL(name, errors, inside, ...)                                                            \
    { name, errors, inside, +[](Run & r) __VA_ARGS__ }

// The row is chosen by remainder, so the order is part of the input format: a row inserted or
// moved changes what saved inputs do. With the 78 rows here, choice 80 makes row 2,
// glCombinerParameterivNV. List under errors only what the specification permits, since each bit
// too many hides a finding.
const Call kCalls[] = {
    // NV_register_combiners, NV_register_combiners2
    CALL("glCombinerParameterfvNV", kEnum | kValue, false,
         {
             const GLenum pname = r.in.Pick(kCombinerParameters);
             const float v[4] = {r.in.Float(), r.in.Float(), r.in.Float(), r.in.Float()};
             r.Trace("glCombinerParameterfvNV(0x%x, {%g, %g, %g, %g})", pname, v[0], v[1], v[2],
                     v[3]);
             r.gl.CombinerParameterfvNV(pname, v);
         }),
    CALL("glCombinerParameteriNV", kEnum | kValue, false,
         {
             const GLenum pname = r.in.Pick(kCombinerParameters);
             const int value = r.in.Int(-1, 9);
             r.Trace("glCombinerParameteriNV(0x%x, %d)", pname, value);
             r.gl.CombinerParameteriNV(pname, value);
         }),
    CALL("glCombinerParameterivNV", kEnum | kValue, false,
         {
             const GLenum pname = r.in.Pick(kCombinerParameters);
             const GLint v[4] = {r.in.Int(-1, 9), r.in.Int(0, 255), r.in.Int(0, 255), 1};
             r.Trace("glCombinerParameterivNV(0x%x, {%d, ...})", pname, v[0]);
             r.gl.CombinerParameterivNV(pname, v);
         }),
    CALL("glCombinerParameterfNV", kEnum | kValue, false,
         {
             const GLenum pname = r.in.Pick(kCombinerParameters);
             const float value = r.in.Float();
             r.Trace("glCombinerParameterfNV(0x%x, %g)", pname, value);
             r.gl.CombinerParameterfNV(pname, value);
         }),
    CALL("glCombinerInputNV", kEnum | kOperation, false,
         {
             const GLenum stage = r.in.Pick(kStages), portion = r.in.Pick(kPortions),
                          variable = r.in.Pick(kVariables), input = r.in.Pick(kRegisters),
                          mapping = r.in.Pick(kMappings), usage = r.in.Pick(kUsages);
             r.Trace("glCombinerInputNV(0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x)", stage, portion,
                     variable, input, mapping, usage);
             r.gl.CombinerInputNV(stage, portion, variable, input, mapping, usage);
         }),
    CALL("glCombinerOutputNV", kEnum | kValue | kOperation, false,
         {
             const GLenum stage = r.in.Pick(kStages), portion = r.in.Pick(kPortions),
                          ab = r.in.Pick(kOutputs), cd = r.in.Pick(kOutputs),
                          sum = r.in.Pick(kOutputs), scale = r.in.Pick(kScales),
                          bias = r.in.Pick(kBiases);
             const std::uint8_t flags = r.in.Byte();
             const GLboolean abDot = flags & 1, cdDot = (flags >> 1) & 1, mux = (flags >> 2) & 1;
             r.Trace("glCombinerOutputNV(0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x, %d, %d, %d)",
                     stage, portion, ab, cd, sum, scale, bias, abDot, cdDot, mux);
             r.gl.CombinerOutputNV(stage, portion, ab, cd, sum, scale, bias, abDot, cdDot, mux);
         }),
    CALL("glFinalCombinerInputNV", kEnum | kOperation, false,
         {
             const GLenum variable = r.in.Pick(kFinalVariables), input = r.in.Pick(kFinalInputs),
                          mapping = r.in.Pick(kMappings), usage = r.in.Pick(kUsages);
             r.Trace("glFinalCombinerInputNV(0x%x, 0x%x, 0x%x, 0x%x)", variable, input, mapping,
                     usage);
             r.gl.FinalCombinerInputNV(variable, input, mapping, usage);
         }),
    CALL("glGetCombinerInputParameterfvNV", kEnum, false,
         {
             const GLenum stage = r.in.Pick(kStages), portion = r.in.Pick(kPortions),
                          variable = r.in.Pick(kVariables), pname = r.in.Pick(kInputQueries);
             GLfloat value[4] = {};
             r.Trace("glGetCombinerInputParameterfvNV(0x%x, 0x%x, 0x%x, 0x%x)", stage, portion,
                     variable, pname);
             r.gl.GetCombinerInputParameterfvNV(stage, portion, variable, pname, value);
         }),
    CALL("glGetCombinerOutputParameterivNV", kEnum, false,
         {
             const GLenum stage = r.in.Pick(kStages), portion = r.in.Pick(kPortions),
                          pname = r.in.Pick(kOutputQueries);
             GLint value[4] = {};
             r.Trace("glGetCombinerOutputParameterivNV(0x%x, 0x%x, 0x%x)", stage, portion, pname);
             r.gl.GetCombinerOutputParameterivNV(stage, portion, pname, value);
         }),
    CALL("glGetFinalCombinerInputParameterivNV", kEnum, false,
         {
             const GLenum variable = r.in.Pick(kFinalVariables), pname = r.in.Pick(kInputQueries);
             GLint value[4] = {};
             r.Trace("glGetFinalCombinerInputParameterivNV(0x%x, 0x%x)", variable, pname);
             r.gl.GetFinalCombinerInputParameterivNV(variable, pname, value);
         }),
    CALL("glCombinerStageParameterfvNV", kEnum, false,
         {
             const GLenum stage = r.in.Pick(kStages), pname = r.in.Pick(kStageParameters);
             const float v[4] = {r.in.Float(), r.in.Float(), r.in.Float(), r.in.Float()};
             r.Trace("glCombinerStageParameterfvNV(0x%x, 0x%x, {%g, %g, %g, %g})", stage, pname,
                     v[0], v[1], v[2], v[3]);
             r.gl.CombinerStageParameterfvNV(stage, pname, v);
         }),
    CALL("glGetCombinerStageParameterfvNV", kEnum, false,
         {
             const GLenum stage = r.in.Pick(kStages), pname = r.in.Pick(kStageParameters);
             GLfloat v[4] = {};
             r.Trace("glGetCombinerStageParameterfvNV(0x%x, 0x%x)", stage, pname);
             r.gl.GetCombinerStageParameterfvNV(stage, pname, v);
         }),

    // NV_texture_shader and the texture environment
    CALL("glTexEnvi", kEnum | kOperation, false,
         {
             UsesTheActiveUnit(r);
             const GLenum target = r.in.Pick(kEnvTargets);
             const bool shader = r.in.Flag();
             const GLenum pname = shader ? r.in.Pick(kShaderParameters) : GL_TEXTURE_ENV_MODE;
             const GLenum value = pname == GL_SHADER_OPERATION_NV ? r.in.Pick(kShaderOperations)
                                  : shader                        ? r.in.Pick(kShaderValues)
                                                                  : r.in.Pick(kEnvModes);
             r.Trace("glTexEnvi(0x%x, 0x%x, 0x%x)", target, pname, value);
             glTexEnvi(target, pname, static_cast<GLint>(value));
         }),
    CALL("glTexEnvfv", kEnum | kOperation, false,
         {
             UsesTheActiveUnit(r);
             const GLenum target = r.in.Pick(kEnvTargets), pname = r.in.Pick(kShaderParameters);
             GLfloat v[4] = {r.in.Float(), r.in.Float(), r.in.Float(), r.in.Float()};
             r.Trace("glTexEnvfv(0x%x, 0x%x, {%g, %g, %g, %g})", target, pname, v[0], v[1], v[2],
                     v[3]);
             glTexEnvfv(target, pname, v);
         }),
    CALL("glTexEnviv", kEnum | kOperation, false,
         {
             UsesTheActiveUnit(r);
             const GLenum target = r.in.Pick(kEnvTargets), pname = r.in.Pick(kShaderParameters);
             GLint v[4];
             for (GLint& value : v)
                 value = static_cast<GLint>(r.in.Pick(kShaderValues));
             r.Trace("glTexEnviv(0x%x, 0x%x, {0x%x, ...})", target, pname, v[0]);
             glTexEnviv(target, pname, v);
         }),
    CALL("glGetTexEnvfv", kEnum, false,
         {
             UsesTheActiveUnit(r);
             const GLenum target = r.in.Pick(kEnvTargets), pname = r.in.Pick(kShaderParameters);
             GLfloat v[16] = {};
             r.Trace("glGetTexEnvfv(0x%x, 0x%x)", target, pname);
             glGetTexEnvfv(target, pname, v);
         }),
    CALL("glActiveTextureARB", kEnum, false,
         {
             const GLenum unit = GL_TEXTURE0_ARB + static_cast<GLenum>(r.in.Int(0, 8));
             r.Trace("glActiveTextureARB(0x%x)", unit);
             r.gl.ActiveTextureARB(unit);
         }),
    CALL("glBindTexture", kEnum | kOperation, false,
         {
             const GLenum target = r.in.Pick(kTextureTargets);
             const GLuint name = static_cast<GLuint>(r.in.Int(0, 3));
             r.Trace("glBindTexture(0x%x, %u)", target, name);
             glBindTexture(target, name);
         }),
    CALL("glTexImage2D", kEnum | kValue | kOperation, false,
         {
             const GLenum target = r.in.Pick(kImageTargets);
             const GLint level = r.in.Int(0, 2);
             const GLenum internal = r.in.Pick(kInternalFormats);
             const GLsizei size = r.in.Int(0, 3);
             const GLsizei width = size == 3 ? 4 : size, height = r.in.Flag() ? width : 1;
             const GLint border = r.in.Byte() >= 250 ? 1 : 0;
             const GLenum format = r.in.Pick(kPixelFormats), type = r.in.Pick(kPixelTypes);
             r.Trace("glTexImage2D(0x%x, %d, 0x%x, %d, %d, %d, 0x%x, 0x%x)", target, level,
                     internal, width, height, border, format, type);
             glTexImage2D(target, level, static_cast<GLint>(internal), width, height, border,
                          format, type, gImage);
         }),
    CALL("glTexImage3DEXT", kEnum | kValue | kOperation, false,
         {
             const GLenum internal = r.in.Pick(kInternalFormats);
             const GLsizei size = r.in.Int(1, 2);
             const GLenum format = r.in.Pick(kPixelFormats), type = r.in.Pick(kPixelTypes);
             r.Trace("glTexImage3DEXT(GL_TEXTURE_3D, 0, 0x%x, %d, %d, %d, 0, 0x%x, 0x%x)", internal,
                     size, size, size, format, type);
             r.gl.TexImage3DEXT(GL_TEXTURE_3D, 0, internal, size, size, size, 0, format, type,
                                gImage);
         }),
    CALL("glTexSubImage2D", kEnum | kValue | kOperation, false,
         {
             const GLenum format = r.in.Pick(kPixelFormats), type = r.in.Pick(kPixelTypes);
             r.Trace("glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, 0x%x, 0x%x)", format, type);
             glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, format, type, gImage);
         }),
    CALL("glTexParameterfv", kEnum | kValue | kOperation, false,
         {
             const GLenum target = r.in.Pick(kTextureTargets), pname = r.in.Pick(kTexParameters);
             GLfloat v[4] = {static_cast<GLfloat>(r.in.Pick(kTexParameterValues)), r.in.Float(),
                             r.in.Float(), r.in.Float()};
             if (pname == GL_TEXTURE_BORDER_VALUES_NV || pname == GL_TEXTURE_BORDER_COLOR)
                 v[0] = r.in.Float();
             r.Trace("glTexParameterfv(0x%x, 0x%x, {%g, ...})", target, pname, v[0]);
             glTexParameterfv(target, pname, v);
         }),
    CALL("glGetTexLevelParameteriv", kEnum | kValue, false,
         {
             static const GLenum kPnames[] = {GL_TEXTURE_INTERNAL_FORMAT, GL_TEXTURE_HI_SIZE_NV,
                                              GL_TEXTURE_DS_SIZE_NV, GL_TEXTURE_MAG_SIZE_NV,
                                              GL_TEXTURE_RED_SIZE};
             const GLenum target = r.in.Pick(kImageTargets), pname = r.in.Pick(kPnames);
             GLint value[4] = {};
             r.Trace("glGetTexLevelParameteriv(0x%x, 0, 0x%x)", target, pname);
             glGetTexLevelParameteriv(target, 0, pname, value);
         }),
    CALL("glGetTexImage", kEnum | kValue | kOperation, false,
         {
             const GLenum format = r.in.Pick(kPixelFormats), type = r.in.Pick(kPixelTypes);
             GLint width = 0, height = 0;
             glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
             glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
             // Four components of four bytes at most, in the rows' alignment of 4.
             std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height) * 16 + 16);
             r.Trace("glGetTexImage(GL_TEXTURE_2D, 0, 0x%x, 0x%x) of %d x %d", format, type, width,
                     height);
             glGetTexImage(GL_TEXTURE_2D, 0, format, type, pixels.data());
         }),
    CALL("glReadPixels", kEnum | kValue | kOperation, false,
         {
             const GLsizei width = r.in.Int(0, 4), height = r.in.Int(0, 4);
             const GLenum format = r.in.Pick(kPixelFormats), type = r.in.Pick(kPixelTypes);
             unsigned char pixels[4 * 4 * 16];
             r.Trace("glReadPixels(0, 0, %d, %d, 0x%x, 0x%x)", width, height, format, type);
             glReadPixels(0, 0, width, height, format, type, pixels);
         }),
    CALL("glDrawPixels", kEnum | kValue | kOperation, false,
         {
             const GLsizei width = r.in.Int(0, 4), height = r.in.Int(0, 4);
             const GLenum format = r.in.Pick(kPixelFormats), type = r.in.Pick(kPixelTypes);
             r.Trace("glDrawPixels(%d, %d, 0x%x, 0x%x)", width, height, format, type);
             Draws(r);
             glDrawPixels(width, height, format, type, gImage);
         }),
    CALL("glPixelTransferf", kEnum, false,
         {
             static const GLenum kPnames[] = {GL_HI_SCALE_NV, GL_LO_BIAS_NV, GL_DS_SCALE_NV,
                                              GL_VIBRANCE_BIAS_NV, GL_RED_SCALE};
             const GLenum pname = r.in.Pick(kPnames);
             const float value = r.in.Float();
             r.Trace("glPixelTransferf(0x%x, %g)", pname, value);
             glPixelTransferf(pname, value);
         }),

    // Enables, queries, matrices
    CALL("glEnable", kEnum, false,
         {
             UsesTheActiveUnit(r);
             const GLenum cap = r.in.Pick(kCaps);
             r.Trace("glEnable(0x%x)", cap);
             glEnable(cap);
         }),
    CALL("glDisable", kEnum, false,
         {
             UsesTheActiveUnit(r);
             const GLenum cap = r.in.Pick(kCaps);
             r.Trace("glDisable(0x%x)", cap);
             glDisable(cap);
         }),
    CALL("glIsEnabled", kEnum, false,
         {
             UsesTheActiveUnit(r);
             const GLenum cap = r.in.Pick(kCaps);
             r.Trace("glIsEnabled(0x%x)", cap);
             glIsEnabled(cap);
         }),
    CALL("glEnableClientState", kEnum, false,
         {
             const GLenum array = r.in.Pick(kClientArrays);
             r.Trace("glEnableClientState(0x%x)", array);
             glEnableClientState(array);
         }),
    CALL("glDisableClientState", kEnum, false,
         {
             const GLenum array = r.in.Pick(kClientArrays);
             r.Trace("glDisableClientState(0x%x)", array);
             glDisableClientState(array);
         }),
    CALL("glGetFloatv", kEnum, false,
         {
             const GLenum pname = r.in.Pick(kQueries);
             GLfloat v[16] = {};
             r.Trace("glGetFloatv(0x%x)", pname);
             glGetFloatv(pname, v);
         }),
    CALL("glGetIntegerv", kEnum, false,
         {
             const GLenum pname = r.in.Pick(kQueries);
             GLint v[16] = {};
             r.Trace("glGetIntegerv(0x%x)", pname);
             glGetIntegerv(pname, v);
         }),
    CALL("glMatrixMode", kEnum, false,
         {
             const GLenum mode = r.in.Pick(kMatrixModes);
             r.Trace("glMatrixMode(0x%x)", mode);
             glMatrixMode(mode);
         }),
    CALL("glRotatef", 0, false,
         {
             const float angle = r.in.Float() * 90;
             r.Trace("glRotatef(%g, 0, 0, 1)", angle);
             glRotatef(angle, 0, 0, 1);
         }),
    CALL("glPushMatrix", kOverflow, false,
         {
             r.Trace("glPushMatrix()");
             glPushMatrix();
         }),
    CALL("glPopMatrix", kUnderflow, false,
         {
             r.Trace("glPopMatrix()");
             glPopMatrix();
         }),
    CALL("glPushAttrib", kOverflow, false,
         {
             const GLbitfield mask = r.in.Pick(kAttribBits);
             r.Trace("glPushAttrib(0x%x)", mask);
             glPushAttrib(mask);
         }),
    CALL("glPopAttrib", kUnderflow, false,
         {
             r.Trace("glPopAttrib()");
             glPopAttrib();
         }),
    CALL("glPushClientAttrib", kOverflow, false,
         {
             const GLbitfield mask = r.in.Pick(kClientBits);
             r.Trace("glPushClientAttrib(0x%x)", mask);
             glPushClientAttrib(mask);
         }),
    CALL("glPopClientAttrib", kUnderflow, false,
         {
             r.Trace("glPopClientAttrib()");
             glPopClientAttrib();
         }),

    // NV_vertex_program
    CALL("glGenProgramsNV", kValue, false,
         {
             const GLsizei n = r.in.Int(-1, 3);
             GLuint ids[3] = {};
             r.Trace("glGenProgramsNV(%d)", n);
             r.gl.GenProgramsNV(n, ids);
         }),
    CALL("glDeleteProgramsNV", kValue, false,
         {
             const GLsizei n = r.in.Int(-1, 2);
             const GLuint ids[2] = {Name(r), Name(r)};
             r.Trace("glDeleteProgramsNV(%d, {%u, %u})", n, ids[0], ids[1]);
             r.gl.DeleteProgramsNV(n, ids);
         }),
    CALL("glBindProgramNV", kEnum | kOperation, false,
         {
             const GLenum target = r.in.Pick(kVertexProgramTarget);
             const GLuint id = Name(r);
             r.Trace("glBindProgramNV(0x%x, %u)", target, id);
             r.gl.BindProgramNV(target, id);
         }),
    CALL("glLoadProgramNV", kEnum | kValue | kOperation, false,
         {
             const GLenum target = r.in.Pick(kProgramTargets);
             const GLuint id = Name(r);
             const std::vector<std::uint8_t> text = ProgramText(r);
             const GLsizei length = r.in.Byte() >= 250 ? -1 : static_cast<GLsizei>(text.size());
             r.Trace("glLoadProgramNV(0x%x, %u, %d, \"%.*s\")", target, id, length,
                     static_cast<int>(text.size()), reinterpret_cast<const char*>(text.data()));
             // A copy of exactly the text's length, so that a read past it is seen.
             std::vector<GLubyte> program(text.begin(), text.end());
             r.gl.LoadProgramNV(target, id, length, program.empty() ? nullptr : program.data());
         }),
    CALL("glIsProgramNV", 0, false,
         {
             const GLuint id = Name(r);
             r.Trace("glIsProgramNV(%u)", id);
             r.gl.IsProgramNV(id);
         }),
    CALL("glAreProgramsResidentNV", kValue, false,
         {
             const GLsizei n = r.in.Int(-1, 2);
             const GLuint ids[2] = {Name(r), Name(r)};
             GLboolean resident[2] = {};
             r.Trace("glAreProgramsResidentNV(%d, {%u, %u})", n, ids[0], ids[1]);
             r.gl.AreProgramsResidentNV(n, ids, resident);
         }),
    CALL("glRequestResidentProgramsNV", kValue, false,
         {
             const GLsizei n = r.in.Int(-1, 2);
             const GLuint ids[2] = {Name(r), Name(r)};
             r.Trace("glRequestResidentProgramsNV(%d, {%u, %u})", n, ids[0], ids[1]);
             r.gl.RequestResidentProgramsNV(n, ids);
         }),
    CALL("glExecuteProgramNV", kEnum | kOperation, false,
         {
             const GLenum target = r.in.Pick(kProgramTargets);
             const GLuint id = Name(r);
             const float v[4] = {r.in.Float(), r.in.Float(), r.in.Float(), 1};
             r.Trace("glExecuteProgramNV(0x%x, %u)", target, id);
             r.gl.ExecuteProgramNV(target, id, v);
         }),
    // INVALID_OPERATION for a parameter tracking a matrix (NV_vertex_program 2.14.5).
    CALL("glProgramParameter4fNV", kEnum | kValue | kOperation, false,
         {
             const GLenum target = r.in.Pick(kVertexProgramTarget);
             const GLuint index = static_cast<GLuint>(r.in.Int(0, 99));
             const float v[4] = {r.in.Float(), r.in.Float(), r.in.Float(), r.in.Float()};
             r.Trace("glProgramParameter4fNV(0x%x, %u, %g, %g, %g, %g)", target, index, v[0], v[1],
                     v[2], v[3]);
             r.gl.ProgramParameter4fNV(target, index, v[0], v[1], v[2], v[3]);
         }),
    // INVALID_OPERATION for a parameter tracking a matrix (NV_vertex_program 2.14.5).
    CALL("glProgramParameters4fvNV", kEnum | kValue | kOperation, false,
         {
             const GLenum target = r.in.Pick(kVertexProgramTarget);
             const GLuint index = static_cast<GLuint>(r.in.Int(0, 99));
             const GLsizei count = r.in.Int(-1, 6);
             std::vector<float> v(count > 0 ? static_cast<std::size_t>(count) * 4 : 1);
             for (float& value : v)
                 value = r.in.Float();
             r.Trace("glProgramParameters4fvNV(0x%x, %u, %d)", target, index, count);
             r.gl.ProgramParameters4fvNV(target, index, count, v.data());
         }),
    CALL("glGetProgramParameterfvNV", kEnum | kValue, false,
         {
             static const GLenum kPname[] = {GL_PROGRAM_PARAMETER_NV};
             const GLenum target = r.in.Pick(kVertexProgramTarget), pname = r.in.Pick(kPname);
             const GLuint index = static_cast<GLuint>(r.in.Int(0, 99));
             GLfloat v[4] = {};
             r.Trace("glGetProgramParameterfvNV(0x%x, %u, 0x%x)", target, index, pname);
             r.gl.GetProgramParameterfvNV(target, index, pname, v);
         }),
    CALL("glGetProgramivNV", kEnum | kOperation, false,
         {
             const GLuint id = Name(r);
             const GLenum pname = r.in.Pick(kProgramQueries);
             GLint value[4] = {};
             r.Trace("glGetProgramivNV(%u, 0x%x)", id, pname);
             r.gl.GetProgramivNV(id, pname, value);
         }),
    CALL("glGetProgramStringNV", kEnum | kOperation, false,
         {
             static const GLenum kPname[] = {GL_PROGRAM_STRING_NV};
             const GLuint id = Name(r);
             const GLenum pname = r.in.Pick(kPname);
             GLint length = 0;
             r.gl.GetProgramivNV(id, GL_PROGRAM_LENGTH_NV, &length);
             TakeErrors();
             // Exactly the length the layer reports, so that a longer write is seen.
             std::vector<GLubyte> text(length > 0 ? static_cast<std::size_t>(length) : 1);
             r.Trace("glGetProgramStringNV(%u, 0x%x) of %d bytes", id, pname, length);
             r.gl.GetProgramStringNV(id, pname, text.data());
         }),
    CALL("glTrackMatrixNV", kEnum | kValue | kOperation, false,
         {
             const GLenum target = r.in.Pick(kVertexProgramTarget);
             const GLuint address = static_cast<GLuint>(r.in.Byte() % 100);
             const GLenum matrix = r.in.Pick(kTrackedMatrices), transform = r.in.Pick(kTransforms);
             r.Trace("glTrackMatrixNV(0x%x, %u, 0x%x, 0x%x)", target, address, matrix, transform);
             r.gl.TrackMatrixNV(target, address, matrix, transform);
         }),
    CALL("glGetTrackMatrixivNV", kEnum | kValue, false,
         {
             const GLenum target = r.in.Pick(kVertexProgramTarget);
             const GLuint address = static_cast<GLuint>(r.in.Byte() % 100);
             const GLenum pname = r.in.Pick(kTrackQueries);
             GLint value[4] = {};
             r.Trace("glGetTrackMatrixivNV(0x%x, %u, 0x%x)", target, address, pname);
             r.gl.GetTrackMatrixivNV(target, address, pname, value);
         }),
    CALL("glVertexAttribPointerNV", kValue | kOperation | kEnum, false,
         {
             const GLuint index = static_cast<GLuint>(r.in.Int(0, 16));
             const GLint size = r.in.Int(0, 4);
             const GLenum type = r.in.Pick(kAttribTypes);
             const GLsizei stride = r.in.Byte() >= 250 ? -4 : r.in.Int(0, kMaxStride / 4) * 4;
             const int offset = r.in.Int(0, 3) * 4;
             r.Trace("glVertexAttribPointerNV(%u, %d, 0x%x, %d, data + %d)", index, size, type,
                     stride, offset);
             r.gl.VertexAttribPointerNV(index, size, type, stride,
                                        reinterpret_cast<const char*>(gVertexData) + offset);
         }),
    CALL("glVertexAttrib4fNV", kValue, true,
         {
             const GLuint index = static_cast<GLuint>(r.in.Int(0, 16));
             const float v[4] = {r.in.Float(), r.in.Float(), r.in.Float(), r.in.Float()};
             if (index != 0 && AttributeSkipped(r))
                 return;
             r.Trace("glVertexAttrib4fNV(%u, %g, %g, %g, %g)", index, v[0], v[1], v[2], v[3]);
             r.gl.VertexAttrib4fNV(index, v[0], v[1], v[2], v[3]);
             if (index == 0)
                 VertexMade(r);
         }),
    CALL("glVertexAttribs4fvNV", kValue, true,
         {
             const GLuint index = static_cast<GLuint>(r.in.Int(0, 16));
             const GLsizei count = r.in.Int(-1, 4);
             if (AttributeSkipped(r))
                 return;
             r.Trace("glVertexAttribs4fvNV(%u, %d)", index, count);
             r.gl.VertexAttribs4fvNV(index, count, gVertexData);
             if (index == 0 && count > 0)
                 VertexMade(r);
         }),
    CALL("glGetVertexAttribfvNV", kEnum | kValue, false,
         {
             const GLuint index = static_cast<GLuint>(r.in.Int(0, 16));
             const GLenum pname = r.in.Pick(kAttribQueries);
             GLfloat v[4] = {};
             r.Trace("glGetVertexAttribfvNV(%u, 0x%x)", index, pname);
             r.gl.GetVertexAttribfvNV(index, pname, v);
         }),
    CALL("glGetVertexAttribPointervNV", kEnum | kValue, false,
         {
             static const GLenum kPname[] = {GL_ATTRIB_ARRAY_POINTER_NV};
             const GLuint index = static_cast<GLuint>(r.in.Int(0, 16));
             const GLenum pname = r.in.Pick(kPname);
             void* pointer = nullptr;
             r.Trace("glGetVertexAttribPointervNV(%u, 0x%x)", index, pname);
             r.gl.GetVertexAttribPointervNV(index, pname, &pointer);
         }),

    // Vertices and draws
    CALL("glBegin", kEnum | kOperation, true,
         {
             const GLenum mode = r.in.Pick(kPrimitives);
             r.Trace("glBegin(0x%x)", mode);
             Draws(r);
             // A second Begin compiled inside the first goes on with its primitive.
             if (!r.t().compiledBegin && !r.t().inBegin)
                 r.t().compiledVertex = false;
             glBegin(mode);
             if (r.t().compiling != 0)
                 r.opensBegin |= 1u << r.t().compilingList;
         }),
    CALL("glEnd", kOperation, true,
         {
             r.Trace("glEnd()");
             glEnd();
             if (r.t().compiling != 0)
                 r.endsBegin |= 1u << r.t().compilingList;
         }),
    CALL("glVertex3f", 0, true,
         {
             const float v[3] = {r.in.Float(), r.in.Float(), r.in.Float()};
             r.Trace("glVertex3f(%g, %g, %g)", v[0], v[1], v[2]);
             glVertex3f(v[0], v[1], v[2]);
             VertexMade(r);
         }),
    CALL("glColor4f", 0, true,
         {
             if (AttributeSkipped(r))
                 return;
             const float v[4] = {r.in.Float(), r.in.Float(), r.in.Float(), r.in.Float()};
             r.Trace("glColor4f(%g, %g, %g, %g)", v[0], v[1], v[2], v[3]);
             glColor4f(v[0], v[1], v[2], v[3]);
         }),
    CALL("glMultiTexCoord4fARB", kEnum, true,
         {
             if (AttributeSkipped(r))
                 return;
             const GLenum unit = GL_TEXTURE0_ARB + static_cast<GLenum>(r.in.Int(0, 7));
             const float v[4] = {r.in.Float(), r.in.Float(), r.in.Float(), r.in.Float()};
             r.Trace("glMultiTexCoord4fARB(0x%x, %g, %g, %g, %g)", unit, v[0], v[1], v[2], v[3]);
             r.gl.MultiTexCoord4fARB(unit, v[0], v[1], v[2], v[3]);
         }),
    CALL("glSecondaryColor3fEXT", 0, true,
         {
             if (AttributeSkipped(r))
                 return;
             const float v[3] = {r.in.Float(), r.in.Float(), r.in.Float()};
             r.Trace("glSecondaryColor3fEXT(%g, %g, %g)", v[0], v[1], v[2]);
             r.gl.SecondaryColor3fEXT(v[0], v[1], v[2]);
         }),
    CALL("glArrayElement", 0, true,
         {
             const GLint i = r.in.Int(0, kVertices - 1);
             r.Trace("glArrayElement(%d)", i);
             Draws(r);
             glArrayElement(i);
             VertexMade(r);
         }),
    CALL("glDrawArrays", kEnum | kValue, false,
         {
             const GLenum mode = r.in.Pick(kPrimitives);
             const GLint first = r.in.Int(0, 7);
             const GLsizei count = r.in.Byte() >= 250 ? -1 : r.in.Int(0, kVertices - first);
             r.Trace("glDrawArrays(0x%x, %d, %d)", mode, first, count);
             Draws(r);
             glDrawArrays(mode, first, count);
         }),
    CALL("glDrawElements", kEnum | kValue, false,
         {
             const GLenum mode = r.in.Pick(kPrimitives), type = r.in.Pick(kIndexTypes);
             const GLsizei count = r.in.Byte() >= 250 ? -1 : r.in.Int(0, kVertices);
             static unsigned char bytes[kVertices];
             static unsigned short shorts[kVertices];
             for (int i = 0; i < kVertices; ++i) {
                 // All indices are below 32, so neither copy loses anything and the three index
                 // types name the same vertices. A wrong type from Pick gets the int array, for
                 // which the call is expected to fail before reading.
                 bytes[i] = static_cast<unsigned char>(gIndices[i]);
                 shorts[i] = static_cast<unsigned short>(gIndices[i]);
             }
             const void* indices = type == GL_UNSIGNED_BYTE    ? static_cast<const void*>(bytes)
                                   : type == GL_UNSIGNED_SHORT ? static_cast<const void*>(shorts)
                                                               : gIndices;
             r.Trace("glDrawElements(0x%x, %d, 0x%x)", mode, count, type);
             Draws(r);
             glDrawElements(mode, count, type, indices);
         }),
    CALL("glRectf", 0, false,
         {
             const float v[4] = {r.in.Float(), r.in.Float(), r.in.Float(), r.in.Float()};
             r.Trace("glRectf(%g, %g, %g, %g)", v[0], v[1], v[2], v[3]);
             Draws(r);
             glRectf(v[0], v[1], v[2], v[3]);
         }),

    // Display lists: what a called list raises is whatever its commands raise.
    CALL("glNewList", kEnum | kValue | kOperation, false,
         {
             const GLuint list = Name(r);
             const GLenum mode = r.in.Pick(kListModes);
             r.Trace("glNewList(%u, 0x%x)", list, mode);
             const bool compiling = r.t().compiling != 0;
             glNewList(list, mode);
             bool begun = !compiling && (!r.t().inBegin || r.t().beginUnknown) && list != 0 &&
                          (mode == GL_COMPILE || mode == GL_COMPILE_AND_EXECUTE);
             if (begun && r.t().beginUnknown)
                 begun = ListBeingCompiled() == static_cast<GLint>(list);
             if (begun) {
                 // Reached only when the list was really opened: none was open, the name is not 0
                 // and the mode is one of the two. A glNewList(0, GL_COMPILE) leaves the notes
                 // alone. Where a Begin may be open, the host has just confirmed the list's
                 // number.
                 r.t().compiling = mode;
                 r.t().compilingList = list;
                 // The name gets new content, so what the old one opened, ended and called no
                 // longer counts. The calls compiled from here on set the bits again.
                 r.opensBegin &= ~(1u << list);
                 r.endsBegin &= ~(1u << list);
                 r.calls[list] = 0;
             }
         }),
    CALL("glEndList", kOperation, false,
         {
             if (AttributeSkipped(r))
                 return;
             r.Trace("glEndList()");
             glEndList();
             if (r.t().compiling != 0 && (!r.t().inBegin || r.t().beginUnknown) &&
                 (!r.t().beginUnknown || ListBeingCompiled() == 0)) {
                 // Only now does the name count as a list that others may call. An empty list
                 // counts as well.
                 r.lists |= 1u << r.t().compilingList;
                 // RunCalls looks at this after the call to learn that glEndList took, and clears
                 // compiledBegin then.
                 r.t().compiling = 0;
             }
         }),
    CALL("glCallList", kAnyListError, true,
         {
             const GLuint list = ListToCall(r);
             if (r.t().compiling != 0 && list == 0)
                 return;
             r.Trace("glCallList(%u)", list);
             glCallList(list);
             if (r.t().compiling != 0)
                 r.calls[r.t().compilingList] |= 1u << list;
             CalledLists(r, list < 8 && MayRun(r, 1u << list, r.opensBegin),
                         list < 8 && MayRun(r, 1u << list, r.endsBegin));
         }),
    CALL("glCallLists", kAnyListError, true,
         {
             const GLsizei n = r.in.Int(-1, 4);
             const GLenum type = r.in.Pick(kListTypes);
             // Wide enough for 4 ids of 4 bytes.
             unsigned char ids[16] = {};
             if (r.t().compiling != 0) {
                 // Any list may be reached through the base: none may call this one.
                 if (CallableLists(r, r.t().compilingList) !=
                     (r.lists & ~(1u << r.t().compilingList)))
                     return;
                 // Bits 1 to 7. The base is added to the names only when the list runs, so the
                 // names written here would say too little. The list counts as calling every
                 // other, and itself too, so Reaches finds any list from it and CallableLists no
                 // longer offers it to lists compiled later, until its name is compiled anew.
                 r.calls[r.t().compilingList] = 0xFE;
             }
             for (int i = 0; i < (n > 0 ? n : 0); ++i) {
                 // Reads one byte for each name, and each name is chosen separately, so the same
                 // list may appear more than once. A negative n gives no names and goes to GL as
                 // it is, to raise INVALID_VALUE.
                 const GLuint list = ListToCall(r);
                 // None may be called, so the whole glCallLists is dropped, although the bytes
                 // drawn so far stay consumed.
                 if (r.t().compiling != 0 && list == 0)
                     return;
                 WriteListName(ids, type, i, list);
             }
             r.Trace("glCallLists(%d, 0x%x)", n, type);
             glCallLists(n, type, ids);
             // The list base may move the names anywhere among the lists.
             CalledLists(r, n > 0 && MayRun(r, r.lists, r.opensBegin),
                         n > 0 && MayRun(r, r.lists, r.endsBegin));
         }),
    CALL("glDeleteLists", kValue, false,
         {
             const GLuint list = Name(r);
             const GLsizei range = r.in.Int(-1, 3);
             // Mesa 22.3.6 alone crashes at glEndList when a list called between a compiled
             // Begin and End was deleted since: none that the list being compiled calls.
             if (r.t().compiling != 0)
                 for (GLsizei i = 0; i < range && list + i < 8; ++i)
                     if (Reaches(r, r.t().compilingList, list + i))
                         return;
             r.Trace("glDeleteLists(%u, %d)", list, range);
             glDeleteLists(list, range);
             for (GLsizei i = 0; i < range && list + i < 8; ++i) {
                 // The names are below 8 here, so the shift stays inside the mask. With a range of
                 // 3 from name 6, only 6 and 7 are cleared; a negative range clears nothing. Name
                 // 0 may be included and clears a bit that no list uses.
                 r.lists &= ~(1u << (list + i));
                 r.opensBegin &= ~(1u << (list + i));
                 r.endsBegin &= ~(1u << (list + i));
             }
         }),
    CALL("glListBase", 0, false,
         {
             const GLuint base = static_cast<GLuint>(r.in.Int(0, 3));
             r.Trace("glListBase(%u)", base);
             glListBase(base);
         }),
};

#undef CALL

// Must not exceed 250, since RunCalls keeps the choice bytes from 250 up for the contexts and
// later rows would never be reached. With 78 rows each gets three choice bytes and the first
// sixteen get a fourth.
constexpr int kCallCount = sizeof kCalls / sizeof kCalls[0];

// ---------------------------------------------------------------------------------------------
// Contexts

struct Display_ {
    Display* display = nullptr;
    GLXFBConfig config = nullptr;
    GLXPbuffer pbuffer = 0;
    Procs procs;
    // Null while all is well. The object is static, so a message stored here stays and lets every
    // later run return at once. It points to string literals and is never freed.
    const char* failure = nullptr;
};

// Opens the display, picks the configuration and creates the pbuffer on the first call; later
// calls return the same object. Runs in one process thus share these and the fetched entry points,
// and only the contexts are made afresh. Nothing here is released, as it serves until the process
// ends.
Display_& Screen() {
    static Display_ screen = [] {
        Display_ s;
        FillData();
        // Tries up to 50 times, without a pause, because a connection can be refused for a moment,
        // for instance when many processes connect at once. The loop ends with the first success.
        for (int attempt = 0; attempt < 50 && s.display == nullptr; ++attempt)
            s.display = XOpenDisplay(nullptr);
        if (s.display == nullptr) {
            s.failure = "no X display";
            return s;
        }
        // Pairs of name and value, ended by a single 0. The color sizes are minimums of 8 bits for
        // each channel, and the depth buffer has at least 16.
        const int attributes[] = {GLX_DRAWABLE_TYPE,
                                  GLX_PBUFFER_BIT,
                                  GLX_RENDER_TYPE,
                                  GLX_RGBA_BIT,
                                  GLX_RED_SIZE,
                                  8,
                                  GLX_GREEN_SIZE,
                                  8,
                                  GLX_BLUE_SIZE,
                                  8,
                                  GLX_DEPTH_SIZE,
                                  16,
                                  0};
        int count = 0;
        GLXFBConfig* configs =
            glXChooseFBConfig(s.display, DefaultScreen(s.display), attributes, &count);
        // Both forms of an empty answer are caught before configs[0] is read.
        if (configs == nullptr || count == 0) {
            s.failure = "no pbuffer config";
            return s;
        }
        // The handle is copied out first. XFree releases only the array and not the configurations
        // it lists, so s.config stays usable.
        s.config = configs[0];
        XFree(configs);
        // 8 x 8 pixels, the size of the viewport MakeContext sets. glReadPixels asks for at most 4
        // x 4 from the corner and so stays inside.
        const int size[] = {GLX_PBUFFER_WIDTH, 8, GLX_PBUFFER_HEIGHT, 8, 0};
        s.pbuffer = glXCreatePbuffer(s.display, s.config, size);
        return s;
    }();
    return screen;
}

// Creates a context, makes it current and leaves it so, with all pointers set. Null means it could
// not be created. If it could not be made current it is returned all the same, which RunCalls
// notices for the first one by asking for the current context. Later trouble is put into
// s.failure.
GLXContext MakeContext(Display_& s, GLXContext share) {
    GLXContext context = glXCreateNewContext(s.display, s.config, GLX_RGBA_TYPE, share, True);
    if (context == nullptr || !glXMakeContextCurrent(s.display, s.pbuffer, s.pbuffer, context))
        return context;
    // The lookup waits until a context is current and is done once in a process, as the table
    // lives in the static object. One member is enough as the sign: if a later one is missing,
    // s.failure stays set and no run gets as far as using the table.
    if (s.procs.CombinerInputNV == nullptr) {
        s.failure = s.procs.Fetch();
        if (s.failure != nullptr)
            return context;
    }
    // Every array points into the data, so that enabling one never reads through null.
    glVertexPointer(3, GL_FLOAT, 0, gVertexData);
    glColorPointer(4, GL_FLOAT, 0, gVertexData);
    glTexCoordPointer(4, GL_FLOAT, 0, gVertexData);
    s.procs.SecondaryColorPointerEXT(3, GL_FLOAT, 0, gVertexData);
    // All sixteen attributes, since the pool can enable any of the arrays it names and
    // glVertexAttribPointerNV may reset just some of them.
    for (GLuint i = 0; i < 16; ++i)
        s.procs.VertexAttribPointerNV(i, 4, GL_FLOAT, 0, gVertexData);
    // The texture coordinate pointer is kept for each client unit, so it has to be set with each
    // of the eight made active in turn. A unit the host refuses raises an error and is reported as
    // a failed setup below.
    for (int unit = 0; unit < 8; ++unit) {
        s.procs.ClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glTexCoordPointer(4, GL_FLOAT, 0, gVertexData);
    }
    // Back to unit 0, which the calls expect: none of them changes the client unit, so enabling
    // GL_TEXTURE_COORD_ARRAY always concerns this one.
    s.procs.ClientActiveTextureARB(GL_TEXTURE0_ARB);
    glViewport(0, 0, 8, 8);
    // The second context shares its lists with the first. Making them again would replace what the
    // calls have compiled in the meantime.
    if (share == nullptr) {
        // Lists of every name the calls use. Mesa 22.3.6 alone crashes at glEndList after
        // compiling a glCallLists of names none of which is a list.
        for (GLuint list = 1; list < 8; ++list) {
            // A color is permitted inside Begin and End and opens nothing, so these lists can be
            // called anywhere without an error.
            glNewList(list, GL_COMPILE);
            glColor4f(0.5f, 0.25f, 0.75f, 1);
            glEndList();
        }
    }
    // Empties the error flags, so that the first call of the run is not blamed for what the setup
    // did.
    if (TakeErrors() != 0)
        s.failure = "an error from setting up a new context";
    return context;
}

// Leaves Begin/End and any list being compiled, so that the context can be released.
void Close(Run& r) {
    // The order matters: inside a Begin glEndList would be refused and the list would stay open.
    // One glEnd is enough, as Begin does not nest. If nothing was open both calls raise
    // INVALID_OPERATION, which the next line discards.
    glEnd();
    glEndList();
    TakeErrors();
    // Clears the notes of the current context, so r.current must already name the one being
    // closed.
    r.t() = Tracked{};
}

// Builds the text of a finding. offset is the position of the byte that chose the call, so the
// place in the input can be found again; the masks are hexadecimal sums of ErrorBits. Text beyond
// 255 characters is cut off.
std::string Finding(const char* what, std::size_t offset, const char* call, GLenum error,
                    unsigned errors, unsigned allowed) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s: %s at input offset %zu raised %s first (errors 0x%x, allowed 0x%x)", what,
                  call, offset, ErrorName(error), errors, allowed);
    return text;
}

} // namespace

// Runs one input as a sequence of GL calls and returns an empty string, or a description of the
// first finding. Each turn reads a choice byte, makes the call or changes the context, then
// compares the errors raised with those allowed. At the end both contexts are closed and
// destroyed, so that nothing in them carries over to the next input.
std::string RunCalls(const std::uint8_t* data, std::size_t size, bool trace) {
    Display_& s = Screen();
    if (s.failure != nullptr)
        return s.failure;
    // Only the first context is made now. The second comes into being when the input asks for it,
    // so runs without a switch are spared its setup.
    GLXContext contexts[2] = {MakeContext(s, nullptr), nullptr};
    if (s.failure != nullptr)
        return std::string("the layer does not offer ") + s.failure;
    // Two failures in one test: no context at all, or one that did not become current. GL calls
    // without a current context would do nothing and the run would look like a success.
    if (contexts[0] == nullptr || glXGetCurrentContext() != contexts[0])
        return "no context";
    Run r{Input(data, size), s.procs, trace, {}, 0, 0};
    std::string finding;
    // The count before the first call. It is taken anew for each run, so rejections in earlier
    // runs of the process are not reported again.
    const unsigned long rejectedBefore = s.procs.stats ? s.procs.stats("rejected programs") : 0;
    // Stops at the first finding, because the state after it may no longer match what is tracked,
    // and further errors would only be its consequences.
    while (!r.in.Empty() && finding.empty()) {
        // Read before the choice byte, so that it points to that byte and not to the arguments.
        const std::size_t offset = r.in.Offset();
        const std::uint8_t choice = r.in.Byte();
        if (choice >= 250) {
            // The other context of the share group: made, made current, or destroyed.
            if (r.t().inBegin || r.t().beginUnknown || r.t().compiling != 0)
                continue;
            // 255 destroys the second context if there is one. Without one it acts like 250 to 254
            // and switches, which creates it.
            const bool destroy = choice == 255 && contexts[1] != nullptr;
            r.Trace(destroy ? "destroy the second context" : "switch context");
            if (destroy) {
                // A context that is still current would not go away at once, so the first is made
                // current before. The first is never destroyed during the run and keeps the shared
                // objects alive.
                if (r.current == 1) {
                    glXMakeContextCurrent(s.display, s.pbuffer, s.pbuffer, contexts[0]);
                    r.current = 0;
                }
                glXDestroyContext(s.display, contexts[1]);
                contexts[1] = nullptr;
                // A context made later under this index starts with clean notes.
                r.tracked[1] = Tracked{};
                continue;
            }
            // Turns 0 into 1 and 1 into 0. The errors of the context being left have all been
            // read, as the switch is refused inside a Begin.
            r.current = 1 - r.current;
            if (contexts[r.current] == nullptr) {
                // The new context shares with the other one and is already current when
                // MakeContext returns, so no further switch is needed.
                contexts[r.current] = MakeContext(s, contexts[1 - r.current]);
                if (contexts[r.current] == nullptr)
                    finding = "no second context";
            } else {
                glXMakeContextCurrent(s.display, s.pbuffer, s.pbuffer, contexts[r.current]);
            }
            continue;
        }
        const Call& call = kCalls[choice % kCallCount];
        Tracked& t = r.t();
        // Noted before the call, since the rules depend on where the call was made and not on
        // where it left the context.
        const bool inside = t.inBegin || t.beginUnknown;
        // These three tell of a single call. The row may set them, and a value left from the call
        // before would allow too much or mark a Begin that is not there.
        r.extra = 0;
        r.mayOpenBegin = false;
        r.mayEndBegin = false;
        call.make(r);
        unsigned allowed = call.errors | r.extra;
        if (inside && !call.insideBeginEnd)
            allowed |= kOperation;
        // Known: the layer runs its own commands at once between a Begin and End compiled with
        // GL_COMPILE, rather than compiling them (ListCompiling, core/display_list.h), so they
        // raise INVALID_OPERATION when compiled instead of when called.
        if (t.compiledBegin && !call.insideBeginEnd)
            allowed |= kOperation;
        const bool begin = std::strcmp(call.name, "glBegin") == 0;
        const bool end = std::strcmp(call.name, "glEnd") == 0;
        if (end) {
            // All errors raised since the Begin come to light only now, so they are measured
            // against everything that was permitted in between. An error found here may belong to
            // any of those calls, though the finding names glEnd.
            allowed |= t.pending;
            // Keeps the list being compiled and sets everything else back, the pending errors and
            // compiledVertex included. The values go by position, so the first three members of
            // Tracked must keep their order.
            t = Tracked{t.compiling, t.compilingList, false};
        } else if (inside) {
            // Errors cannot be read between Begin and End: they are checked after the End.
            t.pending |= allowed;
            // A list that ended the Begin leaves the host outside, or inside again.
            if (r.mayEndBegin)
                t.beginUnknown = true;
            r.Trace("  (between Begin and End: errors read after the End)");
            continue;
        }
        GLenum first = GL_NO_ERROR;
        const unsigned errors = TakeErrors(&first);
        if (errors != 0)
            r.Trace("  errors 0x%x (allowed 0x%x)", errors, allowed);
        // Only errors outside the mask count. An allowed error that does not appear is no finding:
        // with errors 0x5 and allowed 0x1 the remaining 0x4, an INVALID_OPERATION, ends the run.
        if ((errors & ~allowed) != 0) {
            finding = Finding("an error the specifications do not list", offset, call.name, first,
                              errors, allowed);
            break;
        }
        // With GL_COMPILE the Begin is only recorded, so errors can still be read and inBegin
        // stays false. The mark matters to VertexMade and to the allowance above.
        if (begin && t.compiling == GL_COMPILE)
            t.compiledBegin = true;
        // compiling is 0 here only if the row saw the list closed. If glEndList was skipped or
        // refused, the mark stays.
        if (std::strcmp(call.name, "glEndList") == 0 && t.compiling == 0)
            t.compiledBegin = false;
        // A Begin that failed, say for a wrong mode, has shown an error and does not count. With
        // GL_COMPILE_AND_EXECUTE the Begin also ran, so the context is inside just as without a
        // list.
        if (begin && errors == 0 && t.compiling != GL_COMPILE) {
            // Inside now: the glGetError that found nothing raised INVALID_OPERATION there.
            t.inBegin = true;
            t.pending = kOperation;
        }
        // Whether a Begin is open can no longer be known, so the calls up to the next glEnd are
        // treated as inside. Any error of a list may have been raised already without being
        // readable, hence the full mask.
        if (r.mayOpenBegin) {
            t.beginUnknown = true;
            t.pending = kAnyListError;
        }
        // Compared with the count at the start and not with the last call, so a rejection during a
        // Begin, where this line is skipped, is still caught by the next call that gets here.
        if (s.procs.stats && s.procs.stats("rejected programs") != rejectedBefore)
            finding = Finding("the host rejected a generated program", offset, call.name,
                              GL_NO_ERROR, errors, allowed);
    }
    // Closes the second context before the first. This part also runs after a finding, so that an
    // input that fails leaves no context behind.
    for (int i = 1; i >= 0; --i) {
        if (contexts[i] == nullptr)
            continue;
        // Close works on the record of r.current, so the index has to follow the context made
        // current on the next line.
        r.current = i;
        glXMakeContextCurrent(s.display, s.pbuffer, s.pbuffer, contexts[i]);
        Close(r);
        // Close has just emptied the error flags through the layer, so one left in the host was
        // never passed on. The query needs the context still current, and it must not replace a
        // finding made earlier.
        if (finding.empty() && s.procs.hostGetError != nullptr &&
            s.procs.hostGetError() != GL_NO_ERROR)
            finding = "the host holds an error the layer's glGetError did not report";
        // Released first, because a context that is current is not destroyed until it is let go.
        // The display and the pbuffer remain for the next run.
        glXMakeContextCurrent(s.display, 0, 0, nullptr);
        glXDestroyContext(s.display, contexts[i]);
    }
    return finding;
}

} // namespace api_fuzz
