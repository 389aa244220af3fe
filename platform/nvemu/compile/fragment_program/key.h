#pragma once

// The state that shapes the generated fragment program, as a plain struct compared and hashed
// bytewise. Every field is a small unsigned integer so the struct has no padding.

#include "../register_combiners/settings.h"
#include "../texture_shader/settings.h"
#include "texture_targets.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace nvemu {

constexpr int kMaxFragmentUnits = 8;

struct KeyInput {
    uint16_t input;
    uint16_t mapping;
    uint16_t usage;
};

struct KeyPortion {
    KeyInput variable[4];
    uint16_t abOutput;
    uint16_t cdOutput;
    uint16_t sumOutput;
    uint16_t scale;
    uint16_t bias;
    uint8_t abDotProduct;
    uint8_t cdDotProduct;
    uint8_t muxSum;
    uint8_t unused;
};

struct KeyStage {
    KeyPortion rgb;
    KeyPortion alpha;
};

// How a unit produces its texture register: the target fetched (GL_TEXTURE_1D ... or
// GL_NONE), or one of the texture shader operations that fetch nothing.
struct KeyUnit {
    uint16_t operation; // GL_NONE, a target, or a texture shader operation
    uint16_t envMode;   // conventional texture environment, when the combiners are off
    uint8_t previous;   // unit read by the dependent and dot product operations
    uint8_t cullLess;   // bit k: component k culls with LESS (else GEQUAL)
    uint8_t projective; // divide by q before the fetch (0 where q is 1 at every fragment)
    uint8_t expandDot;  // dot products map an unsigned colour: 1 to [-1, 1], 2 blue forced to 1
    uint16_t format;    // base format of the texture a texture shader stage fetches
};

// A GL_COMBINE texture environment: functions, sources and operands (RGB 0 to 2, then alpha 0
// to 2) and the two scales (1, 2 or 4).
struct KeyCombine {
    uint16_t rgb;
    uint16_t alpha;
    uint16_t source[6];
    uint16_t operand[6];
    uint8_t rgbScale;
    uint8_t alphaScale;
};

struct FragmentKey {
    uint8_t units;
    uint8_t combiners;
    uint8_t textureShader;
    uint8_t numGeneralCombiners;
    uint8_t colorSumClamp;
    uint8_t colorSum; // conventional colour sum (GL_COLOR_SUM) when the combiners are off
    uint16_t fogMode; // GL_NONE when fog is off
    KeyUnit unit[kMaxFragmentUnits];
    KeyCombine combine[kMaxFragmentUnits]; // units whose environment is GL_COMBINE
    KeyStage general[kMaxGeneralCombiners];
    KeyInput finalInput[7];
    uint8_t perStageConstants; // the general stages read their own constant colours
    uint8_t unclamped;         // kUnclamped* bits: inputs that may lie beyond their range
};

// Inputs of the combiners that may lie beyond the registers' [-1, 1]: float textures, and
// fragment colours with the vertex colour clamp off. The program then clamps them.
enum : uint8_t {
    kUnclampedTextures = 1,
    kUnclampedColors = 2,
};

static_assert(std::has_unique_object_representations_v<FragmentKey>,
              "the key is compared bytewise and must have no padding");

inline bool operator==(const FragmentKey& a, const FragmentKey& b) {
    return std::memcmp(&a, &b, sizeof(FragmentKey)) == 0;
}
inline bool operator!=(const FragmentKey& a, const FragmentKey& b) {
    return !(a == b);
}

// Conventional fixed-function state the program reproduces; noted by the layer's hooks.
struct ConventionalState {
    uint8_t textureEnables[kMaxFragmentUnits] = {}; // kEnable* bits per unit
    GLenum envMode[kMaxFragmentUnits] = {GL_MODULATE, GL_MODULATE, GL_MODULATE, GL_MODULATE,
                                         GL_MODULATE, GL_MODULATE, GL_MODULATE, GL_MODULATE};
    struct Combine {
        GLenum rgb = GL_MODULATE;
        GLenum alpha = GL_MODULATE;
        GLenum source[6] = {GL_TEXTURE, GL_PREVIOUS, GL_CONSTANT,
                            GL_TEXTURE, GL_PREVIOUS, GL_CONSTANT};
        GLenum operand[6] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA,
                             GL_SRC_ALPHA, GL_SRC_ALPHA, GL_SRC_ALPHA};
        float rgbScale = 1;
        float alphaScale = 1;
    } combine[kMaxFragmentUnits];
    // Base format (GL_ALPHA, GL_LUMINANCE, ... GL_RGBA) of the texture each texture shader
    // stage fetches, read from the host.
    GLenum shaderFormat[kMaxFragmentUnits] = {GL_RGBA, GL_RGBA, GL_RGBA, GL_RGBA,
                                              GL_RGBA, GL_RGBA, GL_RGBA, GL_RGBA};
    // What the texture each conventional fetch reads holds, for the NV formats (see
    // ShaderFormat); 0 for the host's own.
    GLenum conventionalFormat[kMaxFragmentUnits] = {};
    bool colorSum = false;
    bool fog = false;
    // kUnclamped* bits (the combiners clamp those inputs to the registers' range).
    uint8_t unclamped = 0;
    GLenum fogMode = GL_EXP;
};

// The target a unit with these kEnable* bits fetches, by fixed function's precedence; GL_NONE
// for none.
GLenum ConventionalTarget(uint8_t enables);

// True for the fetches that divide by q: the conventional targets but the cube map, and the
// texture shader operations of the same targets and the projective offsets.
bool FetchDivides(GLenum operation);

// Bit i for each unit of `key` whose fetch divides by q, or would were its q not known to be 1.
uint8_t UnitsThatDivide(const FragmentKey& key);

// The key for the current state. `consistent` is the texture shader's per-unit consistency
// (ComputeConsistency); inconsistent stages become GL_NONE. Bit i of `unitQ`: unit i's q is 1
// at every fragment of the draw, so its fetch need not divide by it.
FragmentKey BuildFragmentKey(const CombinerSettings& combiners, bool combinersOn,
                             const TextureShaderSettings& shader, bool shaderOn,
                             const bool* consistent, const ConventionalState& conventional,
                             int textureUnits, uint8_t unitQ = 0);

} // namespace nvemu
