#include "generator.h"

#include "optimiser.h"
#include "writer.h"
#include "../texture_shader/stage_rules.h"
#include "../texture_shader/formats.h"

#include <algorithm>
#include <utility>

namespace nvemu {

namespace {

// The name in program text of the texture `operation` fetches from.
const char* TargetName(GLenum operation) {
    const TextureTarget* row = FindTextureTarget(OperationTarget(operation));
    return row != nullptr ? row->programName : "";
}

// The interval a value is known to lie in, so clamps that cannot bite and products by constants
// can be left out. Doubles with a huge bound stand for "unknown" without infinities.
struct Range {
    double lo;
    double hi;
    bool Constant() const { return lo == hi; }
    bool Within(double a, double b) const { return lo >= a && hi <= b; }
};

constexpr Range kUnknown = {-1e30, 1e30};
constexpr Range kUnit = {0, 1};
constexpr Range kZero = {0, 0};
constexpr Range kSignedRange = {-1, 1};

Range Union(Range a, Range b) {
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}
Range Add(Range a, Range b) {
    return {a.lo + b.lo, a.hi + b.hi};
}
Range Multiply(Range a, Range b) {
    const double p[4] = {a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi};
    return {std::min(std::min(p[0], p[1]), std::min(p[2], p[3])),
            std::max(std::max(p[0], p[1]), std::max(p[2], p[3]))};
}
Range Affine(Range a, double scale, double offset) {
    const double x = a.lo * scale + offset, y = a.hi * scale + offset;
    return {std::min(x, y), std::max(x, y)};
}
Range Clamp(Range a, double lo, double hi) {
    return {std::clamp(a.lo, lo, hi), std::clamp(a.hi, lo, hi)};
}

// The colour and the alpha of a register.
struct Ranges {
    Range rgb;
    Range alpha;
};

// What every combiner register is known to hold at the current point of the program.
struct RegisterRanges {
    Ranges zero{kZero, kZero};
    Ranges constant[2]{{kUnit, kUnit}, {kUnit, kUnit}}; // clamped when set
    Ranges fog{kUnknown, kUnit};                        // the factor is saturated or 1
    Ranges primary{kUnit, kUnit};                       // fragment colours are clamped
    Ranges secondary{kUnit, kUnit};
    Ranges spare[2]{{kZero, kZero}, {kZero, kZero}};
    Ranges texture[kMaxFragmentUnits]{};
    Ranges ef{kUnknown, kZero};
    Ranges sps{kUnknown, kZero};

    Ranges& Of(GLenum name, int units) {
        switch (name) {
        case GL_CONSTANT_COLOR0_NV:
            return constant[0];
        case GL_CONSTANT_COLOR1_NV:
            return constant[1];
        case GL_FOG:
            return fog;
        case GL_PRIMARY_COLOR_NV:
            return primary;
        case GL_SECONDARY_COLOR_NV:
            return secondary;
        case GL_SPARE0_NV:
            return spare[0];
        case GL_SPARE1_NV:
            return spare[1];
        case GL_E_TIMES_F_NV:
            return ef;
        case GL_SPARE0_PLUS_SECONDARY_COLOR_NV:
            return sps;
        default:
            if (name >= GL_TEXTURE0_ARB && name < GL_TEXTURE0_ARB + static_cast<GLenum>(units)) {
                return texture[name - GL_TEXTURE0_ARB];
            }
            zero = {kZero, kZero};
            return zero;
        }
    }
};

// A program operand holding `value`, if the constants have it.
const char* Literal(double value) {
    if (value == 0) {
        return "K.x";
    } else if (value == 1) {
        return "K.y";
    } else if (value == -1) {
        return "-K.y";
    } else if (value == 0.5) {
        return "K.w";
    } else if (value == -0.5) {
        return "-K.w";
    } else if (value == 2) {
        return "K.z";
    }
    return nullptr;
}

// The register a combiner input names, as a program variable.
std::string Register(GLenum name, int units) {
    switch (name) {
    case GL_CONSTANT_COLOR0_NV:
        return "CC0";
    case GL_CONSTANT_COLOR1_NV:
        return "CC1";
    case GL_FOG:
        return "FOGR";
    case GL_PRIMARY_COLOR_NV:
        return "PRI";
    case GL_SECONDARY_COLOR_NV:
        return "SEC";
    case GL_SPARE0_NV:
        return "SP0";
    case GL_SPARE1_NV:
        return "SP1";
    case GL_E_TIMES_F_NV:
        return "EF";
    case GL_SPARE0_PLUS_SECONDARY_COLOR_NV:
        return "SPS";
    default:
        if (name >= GL_TEXTURE0_ARB && name < GL_TEXTURE0_ARB + static_cast<GLenum>(units)) {
            return "T" + std::to_string(name - GL_TEXTURE0_ARB);
        }
        return "ZERO";
    }
}

// The range of `in` after an input mapping.
Range MappedRange(Range in, GLenum mapping) {
    const Range positive = Clamp(in, 0, 1e30);
    switch (mapping) {
    case GL_UNSIGNED_IDENTITY_NV:
        return positive;
    case GL_UNSIGNED_INVERT_NV:
        return Affine(Clamp(in, 0, 1), -1, 1);
    case GL_EXPAND_NORMAL_NV:
        return Affine(positive, 2, -1);
    case GL_EXPAND_NEGATE_NV:
        return Affine(positive, -2, 1);
    case GL_HALF_BIAS_NORMAL_NV:
        return Affine(positive, 1, -0.5);
    case GL_HALF_BIAS_NEGATE_NV:
        return Affine(positive, -1, 0.5);
    case GL_SIGNED_NEGATE_NV:
        return Affine(in, -1, 0);
    default: // GL_SIGNED_IDENTITY_NV
        return in;
    }
}

// Applies an input mapping in place to the components in `mask` of `v`, whose value lies in
// `in`. Registers hold values in [-1, 1], so the mappings need no further clamping than the
// table gives; a clamp the range already satisfies is left out.
void Map(LineWriter& out, const char* v, const char* mask, GLenum mapping, Range in) {
    const bool negative = in.lo < 0;
    switch (mapping) {
    case GL_UNSIGNED_IDENTITY_NV:
        if (negative) {
            out.Line("MAX %s.%s, %s, K.x;", v, mask, v);
        }
        break;
    case GL_UNSIGNED_INVERT_NV:
        if (!in.Within(0, 1)) {
            out.Line("MOV_SAT %s.%s, %s;", v, mask, v);
        }
        out.Line("SUB %s.%s, K.y, %s;", v, mask, v);
        break;
    case GL_EXPAND_NORMAL_NV:
        if (negative) {
            out.Line("MAX %s.%s, %s, K.x;", v, mask, v);
        }
        out.Line("MAD %s.%s, %s, K.z, -K.y;", v, mask, v);
        break;
    case GL_EXPAND_NEGATE_NV:
        if (negative) {
            out.Line("MAX %s.%s, %s, K.x;", v, mask, v);
        }
        out.Line("MAD %s.%s, %s, -K.z, K.y;", v, mask, v);
        break;
    case GL_HALF_BIAS_NORMAL_NV:
        if (negative) {
            out.Line("MAX %s.%s, %s, K.x;", v, mask, v);
        }
        out.Line("SUB %s.%s, %s, K.w;", v, mask, v);
        break;
    case GL_HALF_BIAS_NEGATE_NV:
        if (negative) {
            out.Line("MAX %s.%s, %s, K.x;", v, mask, v);
        }
        out.Line("SUB %s.%s, K.w, %s;", v, mask, v);
        break;
    case GL_SIGNED_NEGATE_NV:
        out.Line("MOV %s.%s, -%s;", v, mask, v);
        break;
    default: // GL_SIGNED_IDENTITY_NV
        break;
    }
}

// The type of unit j's texture shader result.
ShaderResult ResultType(const KeyUnit& unit) {
    if (OperationTarget(unit.operation) == GL_NONE || IsOffsetScaleOperation(unit.operation)) {
        return ShaderResult::UnsignedRgba;
    }
    return ResultOf(unit.format);
}

// Units whose texture shader result is not their RGBA colour keep it in Sj.
bool SeparateResult(const KeyUnit& unit) {
    if (IsOffsetScaleOperation(unit.operation)) {
        return true;
    }
    switch (ResultType(unit)) {
    case ShaderResult::UnsignedHilo:
    case ShaderResult::SignedHilo:
    case ShaderResult::TextureOffset:
    case ShaderResult::TextureOffsetIntensity:
        return true;
    default:
        return false;
    }
}

std::string ShaderResultRegister(const FragmentKey& key, int j) {
    return (SeparateResult(key.unit[j]) ? "S" : "T") + std::to_string(j);
}

// The dot product of unit j's (s, t, r) with its previous input's result, into Dj.x: HILO
// results as (hi, lo, 1), signed ones as (hi, lo, sqrt(max(0, 1 - hi^2 - lo^2))), signed
// colours as they are, unsigned colours through the unit's mapping.
void DotProduct(LineWriter& out, const FragmentKey& key, int j) {
    const KeyUnit& unit = key.unit[j];
    const int p = unit.previous;
    switch (ResultType(key.unit[p])) {
    case ShaderResult::UnsignedHilo:
        out.Line("MOV CO, S%d;", p);
        out.Line("MOV CO.z, K.y;");
        out.Line("DP3 D%d.x, fragment.texcoord[%d], CO;", j, j);
        return;
    case ShaderResult::SignedHilo:
        out.Line("MUL MX.x, S%d.x, S%d.x;", p, p);
        out.Line("MAD MX.x, S%d.y, S%d.y, MX.x;", p, p);
        out.Line("SUB_SAT MX.x, K.y, MX.x;");
        out.Line("MOV CO, S%d;", p);
        out.Line("POW CO.z, MX.x, K.w;");
        out.Line("DP3 D%d.x, fragment.texcoord[%d], CO;", j, j);
        return;
    case ShaderResult::SignedRgba:
        out.Line("DP3 D%d.x, fragment.texcoord[%d], T%d;", j, j, p);
        return;
    default:
        break;
    }
    if (unit.expandDot == 2) {
        // Blue forced to one.
        out.Line("MOV CO, %s;", ShaderResultRegister(key, p).c_str());
        out.Line("MOV CO.z, K.y;");
        out.Line("DP3 D%d.x, fragment.texcoord[%d], CO;", j, j);
    } else if (unit.expandDot) {
        out.Line("MAD CO, %s, K.z, -K.y;", ShaderResultRegister(key, p).c_str());
        out.Line("DP3 D%d.x, fragment.texcoord[%d], CO;", j, j);
    } else {
        out.Line("DP3 D%d.x, fragment.texcoord[%d], %s;", j, j,
                 ShaderResultRegister(key, p).c_str());
    }
}

void FetchTexture(LineWriter& out, const FragmentKey& key, int i, bool* dotDone);

void FetchUnit(LineWriter& out, const FragmentKey& key, int i, bool* dotDone) {
    FetchTexture(out, key, i, dotDone);
    const KeyUnit& unit = key.unit[i];
    // HILO and texture offset textures give their components as the stage's result and no
    // colour (but the vibrance of the one with an intensity); unsigned components that the
    // host keeps in a signed format are clamped.
    switch (ResultType(unit)) {
    case ShaderResult::UnsignedHilo:
    case ShaderResult::SignedHilo:
        out.Line("MOV S%d, T%d;", i, i);
        out.Line("MOV T%d, ZERO;", i);
        break;
    case ShaderResult::TextureOffset:
        out.Line("MOV S%d, T%d;", i, i);
        if (unit.format == GL_DSDT_MAG_NV) {
            out.Line("MAX S%d.z, S%d, K.x;", i, i);
        }
        out.Line("MOV T%d, ZERO;", i);
        break;
    case ShaderResult::TextureOffsetIntensity:
        out.Line("MAX T%d.zw, T%d, K.x;", i, i);
        out.Line("MOV S%d, T%d;", i, i);
        // The texture environment takes the vibrance as an intensity; the combiners' texture
        // register holds (0, 0, 0, vibrance) (NV_register_combiners, Table 2).
        if (key.combiners) {
            out.Line("MOV T%d.xyz, K.x;", i);
        } else {
            out.Line("MOV T%d, T%d.w;", i, i);
        }
        break;
    case ShaderResult::MixedRgba:
        out.Line("MAX T%d.w, T%d, K.x;", i, i);
        break;
    default:
        break;
    }
    if (key.textureShader && OperationTarget(unit.operation) != GL_NONE &&
        EnvironmentBase(unit.format) == GL_ALPHA) {
        // Texture shaders see an alpha texture as white with its alpha.
        out.Line("MOV T%d.xyz, K.y;", i);
    }
    if (IsOffsetScaleOperation(unit.operation)) {
        // The colour scaled by the previous magnitude; the stage's result stays unscaled.
        out.Line("MOV S%d, T%d;", i, i);
        out.Line("MAD_SAT MX.x, %s.z, program.local[%d].x, program.local[%d].y;",
                 ShaderResultRegister(key, unit.previous).c_str(), kLocalOffsetScale + i,
                 kLocalOffsetScale + i);
        out.Line("MUL_SAT T%d.xyz, T%d, MX.x;", i, i);
    }
}

// Texture i fetched at the previous unit's result, read through `swizzle` ("" for all of it).
void DependentTexture(LineWriter& out, const FragmentKey& key, int i, const char* swizzle,
                      const char* target) {
    out.Line("TEX T%d, %s%s, texture[%d], %s;", i,
             ShaderResultRegister(key, key.unit[i].previous).c_str(), swizzle, i, target);
}

// Rejects the fragment when `depth` lies outside the depth range, else makes it the fragment's
// depth; the unit's own result is 0.
void ReplaceDepth(LineWriter& out, int i, const char* depth) {
    out.Line("MIN MX.y, DR.x, DR.y;");
    out.Line("MAX MX.z, DR.x, DR.y;");
    out.Line("SUB MX.y, %s, MX.y;", depth);
    out.Line("SUB MX.z, MX.z, %s;", depth);
    out.Line("KIL MX.yzyz;");
    out.Line("MOV result.depth.z, %s;", depth);
    out.Line("MOV T%d, ZERO;", i);
}

// (s, t), or (s/q, t/q), + [a1 a3; a2 a4] (ds, dt) or (hi, lo).
void OffsetTexture(LineWriter& out, const FragmentKey& key, int i) {
    const KeyUnit& unit = key.unit[i];
    const std::string ds = ShaderResultRegister(key, unit.previous);
    if (unit.projective) {
        out.Line("RCP MX.w, fragment.texcoord[%d].w;", i);
        out.Line("MUL CO, fragment.texcoord[%d], MX.w;", i);
    } else {
        out.Line("MOV CO, fragment.texcoord[%d];", i);
    }
    out.Line("MAD CO.xy, program.local[%d], %s.x, CO;", kLocalOffsetMatrix + i, ds.c_str());
    out.Line("MAD CO.xy, program.local[%d].zwzw, %s.y, CO;", kLocalOffsetMatrix + i, ds.c_str());
    out.Line("TEX T%d, CO, texture[%d], %s;", i, i, TargetName(unit.operation));
}

void FetchTexture(LineWriter& out, const FragmentKey& key, int i, bool* dotDone) {
    const KeyUnit& unit = key.unit[i];
    if (IsDotProductOperation(unit.operation) && !dotDone[i]) {
        DotProduct(out, key, i);
        dotDone[i] = true;
    }
    if (IsOffsetOperation(unit.operation)) {
        OffsetTexture(out, key, i);
        return;
    }
    switch (unit.operation) {
    case GL_TEXTURE_1D:
    case GL_TEXTURE_2D:
    case GL_TEXTURE_3D:
    case GL_TEXTURE_RECTANGLE_NV: {
        out.Line("%s T%d, fragment.texcoord[%d], texture[%d], %s;", unit.projective ? "TXP" : "TEX",
                 i, i, i, TargetName(unit.operation));
        break;
    }
    case GL_TEXTURE_CUBE_MAP_ARB:
        out.Line("TEX T%d, fragment.texcoord[%d], texture[%d], CUBE;", i, i, i);
        break;
    case GL_PASS_THROUGH_NV:
        out.Line("MOV_SAT T%d, fragment.texcoord[%d];", i, i);
        break;
    case GL_CULL_FRAGMENT_NV: {
        // MX holds 1 where the comparison succeeds; KIL takes the fragment when any is 0.
        out.Line("SLT MX, fragment.texcoord[%d], K.x;", i);
        out.Line("SGE VA, fragment.texcoord[%d], K.x;", i);
        std::string geq;
        for (int k = 0; k < 4; ++k) {
            if (!(unit.cullLess & (1u << k))) {
                geq += "xyzw"[k];
            }
        }
        if (!geq.empty()) {
            out.Line("MOV MX.%s, VA;", geq.c_str());
        }
        out.Line("SUB MX, MX, K.w;");
        out.Line("KIL MX;");
        out.Line("MOV T%d, ZERO;", i);
        break;
    }
    case GL_DEPENDENT_HILO_TEXTURE_2D_NV:
        DependentTexture(out, key, i, ".xyyy", "2D");
        break;
    case GL_DEPENDENT_RGB_TEXTURE_3D_NV:
        DependentTexture(out, key, i, "", "3D");
        break;
    case GL_DEPENDENT_RGB_TEXTURE_CUBE_MAP_NV:
        // Unsigned colours are expanded to [-1, 1], signed ones taken as they are.
        if (ResultType(key.unit[unit.previous]) == ShaderResult::UnsignedRgba) {
            out.Line("MAD CO, %s, K.z, -K.y;", ShaderResultRegister(key, unit.previous).c_str());
        } else {
            out.Line("MOV CO, %s;", ShaderResultRegister(key, unit.previous).c_str());
        }
        out.Line("TEX T%d, CO, texture[%d], CUBE;", i, i);
        break;
    case GL_DOT_PRODUCT_PASS_THROUGH_NV:
        out.Line("MOV_SAT T%d, D%d.x;", i, i);
        break;
    case GL_DOT_PRODUCT_TEXTURE_1D_NV:
        out.Line("TEX T%d, D%d.x, texture[%d], 1D;", i, i, i);
        break;
    case GL_DOT_PRODUCT_AFFINE_DEPTH_REPLACE_NV:
        // The dot product itself.
        ReplaceDepth(out, i, ("D" + std::to_string(i) + ".x").c_str());
        break;
    case GL_DEPENDENT_AR_TEXTURE_2D_NV:
        DependentTexture(out, key, i, ".wxxx", "2D");
        break;
    case GL_DEPENDENT_GB_TEXTURE_2D_NV:
        DependentTexture(out, key, i, ".yzzz", "2D");
        break;
    case GL_DOT_PRODUCT_TEXTURE_2D_NV:
    case GL_DOT_PRODUCT_TEXTURE_RECTANGLE_NV:
        out.Line("MOV CO, D%d.x;", i - 1);
        out.Line("MOV CO.y, D%d.x;", i);
        out.Line("TEX T%d, CO, texture[%d], %s;", i, i, TargetName(unit.operation));
        break;
    case GL_DOT_PRODUCT_TEXTURE_CUBE_MAP_NV:
    case GL_DOT_PRODUCT_TEXTURE_3D_NV:
        out.Line("MOV CO, D%d.x;", i - 2);
        out.Line("MOV CO.y, D%d.x;", i - 1);
        out.Line("MOV CO.z, D%d.x;", i);
        out.Line("TEX T%d, CO, texture[%d], %s;", i, i, TargetName(unit.operation));
        break;
    case GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV:
        // Its third coordinate is the next stage's dot product; that stage reads nothing later.
        DotProduct(out, key, i + 1);
        dotDone[i + 1] = true;
        out.Line("MOV CO, D%d.x;", i - 1);
        out.Line("MOV CO.y, D%d.x;", i);
        out.Line("MOV CO.z, D%d.x;", i + 1);
        out.Line("TEX T%d, CO, texture[%d], CUBE;", i, i);
        break;
    case GL_DOT_PRODUCT_REFLECT_CUBE_MAP_NV:
    case GL_DOT_PRODUCT_CONST_EYE_REFLECT_CUBE_MAP_NV:
        // R = 2 (N.E) / (N.N) N - E
        out.Line("MOV NV, D%d.x;", i - 2);
        out.Line("MOV NV.y, D%d.x;", i - 1);
        out.Line("MOV NV.z, D%d.x;", i);
        if (unit.operation == GL_DOT_PRODUCT_REFLECT_CUBE_MAP_NV) {
            out.Line("MOV EV, fragment.texcoord[%d].w;", i - 2);
            out.Line("MOV EV.y, fragment.texcoord[%d].w;", i - 1);
            out.Line("MOV EV.z, fragment.texcoord[%d].w;", i);
        } else {
            out.Line("MOV EV, program.local[%d];", kLocalConstEye + i);
        }
        out.Line("DP3 MX.x, NV, EV;");
        out.Line("DP3 MX.y, NV, NV;");
        out.Line("RCP MX.y, MX.y;");
        out.Line("MUL MX.x, MX.x, MX.y;");
        out.Line("ADD MX.x, MX.x, MX.x;");
        out.Line("MAD CO, NV, MX.x, -EV;");
        out.Line("TEX T%d, CO, texture[%d], CUBE;", i, i);
        break;
    case GL_DOT_PRODUCT_DEPTH_REPLACE_NV:
        out.Line("RCP MX.x, D%d.x;", i);
        out.Line("MUL MX.x, D%d.x, MX.x;", i - 1);
        ReplaceDepth(out, i, "MX.x");
        break;
    default:
        out.Line("MOV T%d, ZERO;", i);
        break;
    }
}

bool FinalReads(const FragmentKey& key, GLenum name) {
    for (const KeyInput& input : key.finalInput) {
        if (input.input == name) {
            return true;
        }
    }
    return false;
}

// One bit per combiner register and portion (colour in the low half, alpha in the high half),
// for telling which values are read.
uint32_t RegisterBit(GLenum name, bool alpha) {
    const int shift = alpha ? 16 : 0;
    switch (name) {
    case GL_CONSTANT_COLOR0_NV:
        return 1u << (shift + 0);
    case GL_CONSTANT_COLOR1_NV:
        return 1u << (shift + 1);
    case GL_FOG:
        return 1u << (shift + 2);
    case GL_PRIMARY_COLOR_NV:
        return 1u << (shift + 3);
    case GL_SECONDARY_COLOR_NV:
        return 1u << (shift + 4);
    case GL_SPARE0_NV:
        return 1u << (shift + 5);
    case GL_SPARE1_NV:
        return 1u << (shift + 6);
    default:
        if (name >= GL_TEXTURE0_ARB && name < GL_TEXTURE0_ARB + kMaxFragmentUnits) {
            return 1u << (shift + 8 + (name - GL_TEXTURE0_ARB));
        }
        return 0;
    }
}

// The bits an input reads; `alphaPortion` for the alpha portion of a general stage.
uint32_t InputReads(const KeyInput& input, bool alphaPortion) {
    if (input.input == GL_SPARE0_PLUS_SECONDARY_COLOR_NV) {
        return RegisterBit(GL_SPARE0_NV, false) | RegisterBit(GL_SECONDARY_COLOR_NV, false);
    }
    const bool alpha = alphaPortion ? input.usage != GL_BLUE : input.usage == GL_ALPHA;
    return RegisterBit(input.input, alpha);
}

// Which portions of the general stages write a value something later reads; the others
// change nothing that reaches the final colour and are left out.
struct LivePortions {
    bool rgb[kMaxGeneralCombiners];
    bool alpha[kMaxGeneralCombiners];
};

LivePortions FindLivePortions(const FragmentKey& key) {
    LivePortions live = {};
    uint32_t read = 0;
    for (int v = 0; v < 7; ++v) {
        // The final variables read their colour, G its alpha (or blue); a whole register is
        // copied, so count both portions unless it is a single component.
        const KeyInput& input = key.finalInput[v];
        if (input.usage == GL_RGB) {
            read |= InputReads(input, false) | InputReads(input, true);
        } else {
            read |= InputReads(input, true);
        }
    }
    for (int s = key.numGeneralCombiners - 1; s >= 0; --s) {
        const KeyStage& stage = key.general[s];
        for (bool alpha : {false, true}) {
            const KeyPortion& portion = alpha ? stage.alpha : stage.rgb;
            uint32_t written = 0;
            for (GLenum output : {portion.abOutput, portion.cdOutput, portion.sumOutput}) {
                if (output != GL_DISCARD_NV) {
                    written |= RegisterBit(output, alpha);
                }
            }
            (alpha ? live.alpha : live.rgb)[s] = (written & read) != 0;
        }
        // Outputs may write the same register twice, so what was read stays read.
        for (bool alpha : {false, true}) {
            const KeyPortion& portion = alpha ? stage.alpha : stage.rgb;
            if (!(alpha ? live.alpha : live.rgb)[s]) {
                continue;
            }
            for (const KeyInput& input : portion.variable) {
                read |= InputReads(input, alpha);
            }
            if (portion.muxSum) {
                read |= RegisterBit(GL_SPARE0_NV, true);
            }
        }
    }
    return live;
}

// What a unit's texture register holds after its fetch: fetches from the (unsigned) textures
// and the clamped pass-through lie in [0, 1]; the other operations give 0.
Ranges FetchedRanges(const KeyUnit& unit, bool textureShader) {
    const Range r = GivesRgbaResult(unit.operation) ? kUnit : kZero;
    Ranges result{r, r};
    if (r.hi > 0) {
        switch (ResultType(unit)) {
        case ShaderResult::SignedRgba:
            result = {kSignedRange, kSignedRange};
            break;
        case ShaderResult::MixedRgba:
            result.rgb = kSignedRange;
            break;
        case ShaderResult::UnsignedHilo:
        case ShaderResult::SignedHilo:
        case ShaderResult::TextureOffset:
            result = {kZero, kZero};
            break;
        case ShaderResult::TextureOffsetIntensity:
            result.rgb = kZero;
            break;
        default:
            break;
        }
    }
    if (textureShader && OperationTarget(unit.operation) != GL_NONE &&
        EnvironmentBase(unit.format) == GL_ALPHA) {
        result.rgb = {1, 1};
    }
    return result;
}

// Whether the combiners read the fog register anywhere.
bool CombinersReadFog(const FragmentKey& key) {
    for (int s = 0; s < key.numGeneralCombiners; ++s) {
        for (const KeyPortion* portion : {&key.general[s].rgb, &key.general[s].alpha}) {
            for (const KeyInput& input : portion->variable) {
                if (input.input == GL_FOG) {
                    return true;
                }
            }
        }
    }
    return FinalReads(key, GL_FOG);
}

void FogFactor(LineWriter& out, GLenum mode) {
    switch (mode) {
    case GL_LINEAR:
        out.Line("SUB MX.x, FOGP.z, fragment.fogcoord.x;");
        out.Line("MUL_SAT FOGR.w, MX.x, FOGP.w;");
        break;
    case GL_EXP:
        out.Line("MUL MX.x, FOGP.x, fragment.fogcoord.x;");
        out.Line("MUL MX.x, MX.x, -KF.y;");
        out.Line("EX2_SAT FOGR.w, MX.x;");
        break;
    case GL_EXP2:
        out.Line("MUL MX.x, FOGP.x, fragment.fogcoord.x;");
        out.Line("MUL MX.x, MX.x, MX.x;");
        out.Line("MUL MX.x, MX.x, -KF.y;");
        out.Line("EX2_SAT FOGR.w, MX.x;");
        break;
    default:
        out.Line("MOV FOGR.w, K.y;");
        break;
    }
}

// Loads a general combiner variable and returns what it then holds. A variable whose mapped
// value is a known constant is written as that constant.
Ranges LoadGeneralVariable(LineWriter& out, const char* v, const KeyInput& rgb,
                           const KeyInput& alpha, bool rgbLive, bool alphaLive,
                           RegisterRanges& ranges, int units) {
    const std::string rgbSource = Register(rgb.input, units);
    const std::string alphaSource = Register(alpha.input, units);
    const Ranges& rgbRegister = ranges.Of(rgb.input, units);
    const Range rgbIn = rgb.usage == GL_ALPHA ? rgbRegister.alpha : rgbRegister.rgb;
    const Ranges& alphaRegister = ranges.Of(alpha.input, units);
    const Range alphaIn = alpha.usage == GL_BLUE ? alphaRegister.rgb : alphaRegister.alpha;
    const Ranges result{MappedRange(rgbIn, rgb.mapping), MappedRange(alphaIn, alpha.mapping)};
    const char* rgbLiteral = result.rgb.Constant() ? Literal(result.rgb.lo) : nullptr;
    const char* alphaLiteral = result.alpha.Constant() ? Literal(result.alpha.lo) : nullptr;
    // A portion no later value reads is not loaded.
    if (rgbLive) {
        if (rgbLiteral != nullptr) {
            out.Line("MOV %s.xyz, %s;", v, rgbLiteral);
        } else {
            out.Line("MOV %s.xyz, %s%s;", v, rgbSource.c_str(), rgb.usage == GL_ALPHA ? ".w" : "");
        }
    }
    if (alphaLive) {
        if (alphaLiteral != nullptr) {
            out.Line("MOV %s.w, %s;", v, alphaLiteral);
        } else {
            out.Line("MOV %s.w, %s.%s;", v, alphaSource.c_str(),
                     alpha.usage == GL_BLUE ? "z" : "w");
        }
    }
    const bool rgbMap = rgbLive && rgbLiteral == nullptr;
    const bool alphaMap = alphaLive && alphaLiteral == nullptr;
    if (rgbMap && alphaMap && rgb.mapping == alpha.mapping) {
        Map(out, v, "xyzw", rgb.mapping, Union(rgbIn, alphaIn));
    } else {
        if (rgbMap) {
            Map(out, v, "xyz", rgb.mapping, rgbIn);
        }
        if (alphaMap) {
            Map(out, v, "w", alpha.mapping, alphaIn);
        }
    }
    return result;
}

bool IsConstant(Range r, double value) {
    return r.Constant() && r.lo == value;
}

// A product (or the dot product) of two variables into `dest`.`mask`; a factor of 0 or 1 is
// folded. Returns the result's range.
Range Product(LineWriter& out, const char* dest, const char* mask, const char* a, Range ra,
              const char* b, Range rb, bool dot) {
    if (IsConstant(ra, 0) || IsConstant(rb, 0)) {
        out.Line("MOV %s.%s, K.x;", dest, mask);
        return kZero;
    }
    if (!dot && IsConstant(rb, 1)) {
        out.Line("MOV %s.%s, %s;", dest, mask, a);
        return ra;
    }
    if (!dot && IsConstant(ra, 1)) {
        out.Line("MOV %s.%s, %s;", dest, mask, b);
        return rb;
    }
    out.Line("%s %s.%s, %s, %s;", dot ? "DP3" : "MUL", dest, mask, a, b);
    const Range r = Multiply(ra, rb);
    return dot ? Range{3 * r.lo, 3 * r.hi} : r;
}

Range ScaleBiasRange(Range r, const KeyPortion& portion) {
    if (portion.bias == GL_BIAS_BY_NEGATIVE_ONE_HALF_NV) {
        r = Affine(r, 1, -0.5);
    }
    switch (portion.scale) {
    case GL_SCALE_BY_TWO_NV:
        return Affine(r, 2, 0);
    case GL_SCALE_BY_FOUR_NV:
        return Affine(r, 4, 0);
    case GL_SCALE_BY_ONE_HALF_NV:
        return Affine(r, 0.5, 0);
    default:
        return r;
    }
}

void ScaleBias(LineWriter& out, const char* v, const char* mask, const KeyPortion& portion) {
    if (portion.bias == GL_BIAS_BY_NEGATIVE_ONE_HALF_NV) {
        out.Line("SUB %s.%s, %s, K.w;", v, mask, v);
    }
    switch (portion.scale) {
    case GL_SCALE_BY_TWO_NV:
        out.Line("MUL %s.%s, %s, K.z;", v, mask, v);
        break;
    case GL_SCALE_BY_FOUR_NV:
        out.Line("MUL %s.%s, %s, KF.x;", v, mask, v);
        break;
    case GL_SCALE_BY_ONE_HALF_NV:
        out.Line("MUL %s.%s, %s, K.w;", v, mask, v);
        break;
    default:
        break;
    }
}

// Clamps the components of `v` whose range needs it to [-1, 1].
void ClampToSigned(LineWriter& out, const char* v, bool rgb, Range& rgbRange, bool alpha,
                   Range& alphaRange) {
    const bool rgbLow = rgb && rgbRange.lo < -1, alphaLow = alpha && alphaRange.lo < -1;
    const bool rgbHigh = rgb && rgbRange.hi > 1, alphaHigh = alpha && alphaRange.hi > 1;
    auto mask = [](bool colour, bool a) { return colour && a ? "xyzw" : colour ? "xyz" : "w"; };
    if (rgbLow || alphaLow) {
        out.Line("MAX %s.%s, %s, -K.y;", v, mask(rgbLow, alphaLow), v);
    }
    if (rgbHigh || alphaHigh) {
        // A value known not to be negative is saturated, which the optimiser can fold into
        // the instruction that computed it.
        const bool positive = (!rgbHigh || rgbRange.lo >= 0) && (!alphaHigh || alphaRange.lo >= 0);
        out.Line("%s %s.%s, %s%s;", positive ? "MOV_SAT" : "MIN", v, mask(rgbHigh, alphaHigh), v,
                 positive ? "" : ", K.y");
    }
    rgbRange = Clamp(rgbRange, -1, 1);
    alphaRange = Clamp(alphaRange, -1, 1);
}

// One general stage; a portion that is not live (nothing later reads what it writes) is left
// out.
void GeneralStage(LineWriter& out, const KeyStage& stage, int index, bool rgbLive, bool alphaLive,
                  RegisterRanges& ranges, int units) {
    out.Line("# general combiner %d", index);
    static const char* const kVariables[4] = {"VA", "VB", "VC", "VD"};
    Ranges in[4];
    for (int v = 0; v < 4; ++v) {
        in[v] = LoadGeneralVariable(out, kVariables[v], stage.rgb.variable[v],
                                    stage.alpha.variable[v], rgbLive, alphaLive, ranges, units);
    }
    KeyPortion rgb = stage.rgb;
    KeyPortion alpha = stage.alpha;
    for (auto [portion, live] : {std::pair{&rgb, rgbLive}, std::pair{&alpha, alphaLive}}) {
        if (!live) {
            portion->abOutput = portion->cdOutput = portion->sumOutput = GL_DISCARD_NV;
            portion->muxSum = 0;
        }
    }
    Ranges value[3] = {}; // AB, CD, SUM
    if (rgbLive) {
        value[0].rgb =
            Product(out, "AB", "xyz", "VA", in[0].rgb, "VB", in[1].rgb, rgb.abDotProduct);
        value[1].rgb =
            Product(out, "CD", "xyz", "VC", in[2].rgb, "VD", in[3].rgb, rgb.cdDotProduct);
    }
    if (alphaLive) {
        value[0].alpha = Product(out, "AB", "w", "VA", in[0].alpha, "VB", in[1].alpha, false);
        value[1].alpha = Product(out, "CD", "w", "VC", in[2].alpha, "VD", in[3].alpha, false);
    }
    if (rgb.muxSum || alpha.muxSum) {
        // The mux picks CD when spare0's alpha is at least one half.
        out.Line("SUB MX.x, SP0.w, K.w;");
    }
    const struct {
        bool live;
        const char* mask;
        bool mux;
        Range ab;
        Range cd;
        Range* sum;
    } sums[2] = {
        {rgbLive, "xyz", rgb.muxSum != 0, value[0].rgb, value[1].rgb, &value[2].rgb},
        {alphaLive, "w", alpha.muxSum != 0, value[0].alpha, value[1].alpha, &value[2].alpha}};
    for (const auto& sum : sums) {
        if (!sum.live) {
            continue;
        } else if (sum.mux) {
            out.Line("CMP SUM.%s, MX.x, AB, CD;", sum.mask);
            *sum.sum = Union(sum.ab, sum.cd);
        } else if (IsConstant(sum.cd, 0)) {
            out.Line("MOV SUM.%s, AB;", sum.mask);
            *sum.sum = sum.ab;
        } else if (IsConstant(sum.ab, 0)) {
            out.Line("MOV SUM.%s, CD;", sum.mask);
            *sum.sum = sum.cd;
        } else {
            out.Line("ADD SUM.%s, AB, CD;", sum.mask);
            *sum.sum = Add(sum.ab, sum.cd);
        }
    }
    const struct {
        const char* value;
        uint16_t rgbOutput;
        uint16_t alphaOutput;
    } outputs[3] = {{"AB", rgb.abOutput, alpha.abOutput},
                    {"CD", rgb.cdOutput, alpha.cdOutput},
                    {"SUM", rgb.sumOutput, alpha.sumOutput}};
    // Only values that are written somewhere need their scale, bias and clamp.
    for (int k = 0; k < 3; ++k) {
        const char* v = outputs[k].value;
        const bool rgbUsed = outputs[k].rgbOutput != GL_DISCARD_NV;
        const bool alphaUsed = outputs[k].alphaOutput != GL_DISCARD_NV;
        if (rgbUsed) {
            ScaleBias(out, v, "xyz", rgb);
            value[k].rgb = ScaleBiasRange(value[k].rgb, rgb);
        }
        if (alphaUsed) {
            ScaleBias(out, v, "w", alpha);
            value[k].alpha = ScaleBiasRange(value[k].alpha, alpha);
        }
        ClampToSigned(out, v, rgbUsed, value[k].rgb, alphaUsed, value[k].alpha);
    }
    // Every output comes from the stage's input registers: write them only now.
    for (int k = 0; k < 3; ++k) {
        const auto& output = outputs[k];
        if (output.rgbOutput != GL_DISCARD_NV) {
            out.Line("MOV %s.xyz, %s;", Register(output.rgbOutput, units).c_str(), output.value);
            ranges.Of(output.rgbOutput, units).rgb = value[k].rgb;
        }
        if (output.alphaOutput != GL_DISCARD_NV) {
            out.Line("MOV %s.w, %s;", Register(output.alphaOutput, units).c_str(), output.value);
            ranges.Of(output.alphaOutput, units).alpha = value[k].alpha;
        }
    }
}

Ranges LoadFinalVariable(LineWriter& out, const char* v, const KeyInput& input,
                         RegisterRanges& ranges, int units) {
    const std::string source = Register(input.input, units);
    const Ranges& held = ranges.Of(input.input, units);
    const Ranges in = input.usage == GL_ALPHA  ? Ranges{held.alpha, held.alpha}
                      : input.usage == GL_BLUE ? Ranges{held.rgb, held.rgb}
                                               : held;
    const Ranges result{MappedRange(in.rgb, input.mapping), MappedRange(in.alpha, input.mapping)};
    if (result.rgb.Constant() && result.alpha.Constant() && result.rgb.lo == result.alpha.lo &&
        Literal(result.rgb.lo) != nullptr) {
        out.Line("MOV %s, %s;", v, Literal(result.rgb.lo));
        return result;
    }
    const char* swizzle = input.usage == GL_ALPHA ? ".w" : input.usage == GL_BLUE ? ".z" : "";
    out.Line("MOV %s, %s%s;", v, source.c_str(), swizzle);
    Map(out, v, "xyzw", input.mapping, Union(in.rgb, in.alpha));
    return result;
}

void FinalCombiner(LineWriter& out, const FragmentKey& key, RegisterRanges& ranges) {
    const int units = key.units;
    out.Line("# final combiner");
    // E * F and spare0 + secondary colour are computed only when a variable reads them.
    if (FinalReads(key, GL_E_TIMES_F_NV)) {
        const Ranges e = LoadFinalVariable(out, "FE", key.finalInput[4], ranges, units);
        const Ranges f = LoadFinalVariable(out, "FF", key.finalInput[5], ranges, units);
        ranges.ef.rgb = Product(out, "EF", "xyz", "FE", e.rgb, "FF", f.rgb, false);
        out.Line("MOV EF.w, K.x;");
    }
    if (FinalReads(key, GL_SPARE0_PLUS_SECONDARY_COLOR_NV)) {
        const Range spare = Clamp(ranges.spare[0].rgb, 0, 1e30);
        const Range secondary = Clamp(ranges.secondary.rgb, 0, 1e30);
        if (ranges.spare[0].rgb.lo < 0) {
            out.Line("MAX SPS, SP0, K.x;");
        } else {
            out.Line("MOV SPS, SP0;");
        }
        if (ranges.secondary.rgb.lo < 0) {
            out.Line("MAX MX, SEC, K.x;");
            out.Line("%s SPS, SPS, MX;", key.colorSumClamp ? "ADD_SAT" : "ADD");
        } else {
            out.Line("%s SPS, SPS, SEC;", key.colorSumClamp ? "ADD_SAT" : "ADD");
        }
        out.Line("MOV SPS.w, K.x;");
        ranges.sps.rgb = Add(spare, secondary);
        if (key.colorSumClamp) {
            ranges.sps.rgb = Clamp(ranges.sps.rgb, 0, 1);
        }
    }
    const Ranges a = LoadFinalVariable(out, "FA", key.finalInput[0], ranges, units);
    const Ranges b = LoadFinalVariable(out, "FB", key.finalInput[1], ranges, units);
    const Ranges c = LoadFinalVariable(out, "FC", key.finalInput[2], ranges, units);
    const Ranges d = LoadFinalVariable(out, "FD", key.finalInput[3], ranges, units);
    const Ranges g = LoadFinalVariable(out, "FG", key.finalInput[6], ranges, units);
    // A B + (1 - A) C, with a term of zero left out.
    Range colour;
    if (IsConstant(c.rgb, 0)) {
        colour = Product(out, "FA", "xyz", "FA", a.rgb, "FB", b.rgb, false);
    } else if (IsConstant(b.rgb, 0)) {
        out.Line("SUB FA.xyz, K.y, FA;");
        colour = Product(out, "FA", "xyz", "FA", Affine(a.rgb, -1, 1), "FC", c.rgb, false);
    } else {
        out.Line("LRP FA.xyz, FA, FB, FC;");
        colour = a.rgb.Within(0, 1) ? Union(b.rgb, c.rgb) : kUnknown;
    }
    // A term known to be zero adds nothing: the other one is the colour.
    const bool noProduct = IsConstant(colour, 0);
    if (!IsConstant(d.rgb, 0)) {
        colour = Add(colour, d.rgb);
    }
    // The results are clamped only where the value ranges allow anything outside [0, 1].
    const char* clamp = colour.Within(0, 1) ? "" : "_SAT";
    if (IsConstant(d.rgb, 0)) {
        out.Line("MOV%s result.color.xyz, FA;", clamp);
    } else if (noProduct) {
        out.Line("MOV%s result.color.xyz, FD;", clamp);
    } else {
        out.Line("ADD%s result.color.xyz, FA, FD;", clamp);
    }
    out.Line("MOV%s result.color.w, FG.w;", g.alpha.Within(0, 1) ? "" : "_SAT");
}

// A combine source: a unit's texture, the constant, the primary colour or the previous colour.
std::string CombineSource(uint16_t source, int unit, int units) {
    switch (source) {
    case GL_TEXTURE:
        return "T" + std::to_string(unit);
    case GL_CONSTANT:
        return "state.texenv[" + std::to_string(unit) + "].color";
    case GL_PRIMARY_COLOR:
        return "fragment.color.primary";
    case GL_PREVIOUS:
        return "CP";
    default:
        if (source >= GL_TEXTURE0 && source < GL_TEXTURE0 + units) {
            return "T" + std::to_string(source - GL_TEXTURE0);
        }
        return "ZERO";
    }
}

// Argument k of a combine function into CAk: the operand applied to the source.
void CombineArgument(LineWriter& out, const KeyCombine& c, int k, int unit, int units) {
    const std::string rgb = CombineSource(c.source[k], unit, units);
    const std::string alpha = CombineSource(c.source[3 + k], unit, units);
    switch (c.operand[k]) {
    case GL_ONE_MINUS_SRC_COLOR:
        out.Line("SUB CA%d.xyz, K.y, %s;", k, rgb.c_str());
        break;
    case GL_SRC_ALPHA:
        out.Line("MOV CA%d.xyz, %s.w;", k, rgb.c_str());
        break;
    case GL_ONE_MINUS_SRC_ALPHA:
        out.Line("SUB CA%d.xyz, K.y, %s.w;", k, rgb.c_str());
        break;
    default: // GL_SRC_COLOR
        out.Line("MOV CA%d.xyz, %s;", k, rgb.c_str());
        break;
    }
    if (c.operand[3 + k] == GL_ONE_MINUS_SRC_ALPHA) {
        out.Line("SUB CA%d.w, K.y, %s.w;", k, alpha.c_str());
    } else {
        out.Line("MOV CA%d.w, %s.w;", k, alpha.c_str());
    }
}

void CombineFunction(LineWriter& out, uint16_t function, const char* mask) {
    switch (function) {
    case GL_REPLACE:
        out.Line("MOV CR.%s, CA0;", mask);
        break;
    case GL_ADD:
        out.Line("ADD CR.%s, CA0, CA1;", mask);
        break;
    case GL_ADD_SIGNED:
        out.Line("ADD CR.%s, CA0, CA1;", mask);
        out.Line("SUB CR.%s, CR, K.w;", mask);
        break;
    case GL_INTERPOLATE:
        out.Line("LRP CR.%s, CA2, CA0, CA1;", mask);
        break;
    case GL_SUBTRACT:
        out.Line("SUB CR.%s, CA0, CA1;", mask);
        break;
    case GL_DOT3_RGB:
    case GL_DOT3_RGBA:
        out.Line("SUB CA0, CA0, K.w;");
        out.Line("SUB CA1, CA1, K.w;");
        out.Line("DP3 CR.%s, CA0, CA1;", mask);
        out.Line("MUL CR.%s, CR, KF.x;", mask);
        break;
    default: // GL_MODULATE
        out.Line("MUL CR.%s, CA0, CA1;", mask);
        break;
    }
}

void Scale(LineWriter& out, const char* mask, uint8_t scale) {
    if (scale == 2) {
        out.Line("MUL CR.%s, CR, K.z;", mask);
    } else if (scale == 4) {
        out.Line("MUL CR.%s, CR, KF.x;", mask);
    }
}

void Combine(LineWriter& out, const FragmentKey& key, int i) {
    const KeyCombine& c = key.combine[i];
    out.Line("MOV CP, COL;");
    for (int k = 0; k < 3; ++k) {
        CombineArgument(out, c, k, i, key.units);
    }
    if (c.rgb == GL_DOT3_RGBA) {
        // The dot product fills alpha as well; the alpha function is not used.
        CombineFunction(out, c.rgb, "xyzw");
        Scale(out, "xyzw", c.rgbScale);
    } else {
        // The alpha function runs first: a DOT3 RGB function changes the arguments.
        CombineFunction(out, c.alpha, "w");
        Scale(out, "w", c.alphaScale);
        CombineFunction(out, c.rgb, "xyz");
        Scale(out, "xyz", c.rgbScale);
    }
    out.Line("MOV_SAT COL, CR;");
}

// The functions a signed texture changes: no clamp to [0, 1] between units, and the weights
// of blend and decal taken as max(0, x). False for the others, which are unchanged.
bool SignedEnvironment(LineWriter& out, uint16_t mode, int i, GLenum format) {
    const bool alphaOnly = format == GL_ALPHA;
    switch (mode) {
    case GL_MODULATE:
        out.Line(alphaOnly ? "MUL COL.w, COL, T%d;" : "MUL COL, COL, T%d;", i);
        return true;
    case GL_ADD:
        if (!alphaOnly) {
            out.Line("ADD COL.xyz, COL, T%d;", i);
            out.Line("MAX COL.xyz, COL, -K.y;");
            out.Line("MIN COL.xyz, COL, K.y;");
        }
        out.Line("MUL COL.w, COL.w, T%d.w;", i);
        return true;
    case GL_BLEND:
        out.Line("MAX CA0, T%d, K.x;", i);
        if (!alphaOnly) {
            out.Line("LRP COL.xyz, CA0, state.texenv[%d].color, COL;", i);
        }
        out.Line("MUL COL.w, COL.w, T%d.w;", i);
        return true;
    case GL_DECAL:
        if (format == GL_RGB || format == GL_RGBA) {
            out.Line("MAX CA0.w, T%d.w, K.x;", i);
            out.Line("LRP COL.xyz, CA0.w, T%d, COL;", i);
        }
        return true;
    default:
        return false;
    }
}

void TextureEnvironment(LineWriter& out, const FragmentKey& key) {
    out.Line("MOV COL, fragment.color.primary;");
    bool signedColour = false;
    for (int i = 0; i < key.units; ++i) {
        // The functions differ by base format: an alpha texture leaves the colour alone, one
        // without alpha leaves the alpha, and decal is defined for RGB and RGBA only.
        const GLenum format = EnvironmentBase(key.unit[i].format);
        const bool alphaOnly = format == GL_ALPHA;
        const bool noAlpha = format == GL_RGB || format == GL_LUMINANCE;
        // Signed texels give results in [-1, 1]; the fragment colour clamps them at the end.
        const ShaderResult type = ResultType(key.unit[i]);
        const bool signedTexels =
            type == ShaderResult::SignedRgba || type == ShaderResult::MixedRgba;
        if (format == GL_NONE) {
            continue; // HILO and texture offset textures: the function is NONE
        }
        if (signedTexels && SignedEnvironment(out, key.unit[i].envMode, i, format)) {
            signedColour = true;
            continue;
        }
        switch (key.unit[i].envMode) {
        case GL_NONE:
            break;
        case GL_REPLACE:
            out.Line(alphaOnly ? "MOV COL.w, T%d;"
                     : noAlpha ? "MOV COL.xyz, T%d;"
                               : "MOV COL, T%d;",
                     i);
            break;
        case GL_DECAL:
            if (format == GL_RGB || format == GL_RGBA) {
                out.Line("LRP COL.xyz, T%d.w, T%d, COL;", i, i);
            }
            break;
        case GL_BLEND:
            if (!alphaOnly) {
                out.Line("LRP_SAT COL.xyz, T%d, state.texenv[%d].color, COL;", i, i);
            }
            out.Line("MUL COL.w, COL.w, T%d.w;", i);
            break;
        case GL_ADD:
            if (!alphaOnly) {
                out.Line("ADD_SAT COL.xyz, COL, T%d;", i);
            }
            out.Line("MUL COL.w, COL.w, T%d.w;", i);
            break;
        case GL_COMBINE:
            Combine(out, key, i);
            break;
        default: // GL_MODULATE
            // An alpha texture leaves the colour (conventional fetches give it no colour).
            out.Line(alphaOnly ? "MUL_SAT COL.w, COL, T%d;" : "MUL_SAT COL, COL, T%d;", i);
            break;
        }
    }
    if (signedColour && (key.colorSum || key.fogMode != GL_NONE)) {
        // NV_texture_shader 3.9: the colour is clamped to [0, 1] before the sum and fog.
        out.Line("MOV_SAT COL, COL;");
    }
    if (key.colorSum) {
        out.Line("ADD_SAT COL.xyz, COL, fragment.color.secondary;");
    }
    if (key.fogMode != GL_NONE) {
        out.Line("LRP COL.xyz, FOGR.w, COL, state.fog.color;");
    }
    out.Line("MOV result.color, COL;");
}

} // namespace

std::string GenerateFragmentProgram(const FragmentKey& key) {
    std::string text;
    text.reserve(4096);
    LineWriter out(text);
    out.Line("!!ARBfp1.0");
    out.Line("PARAM K = {0, 1, 2, 0.5};");
    out.Line("PARAM KF = {4, 1.4426950408889634, 0, 0};");
    out.Line("PARAM ZERO = {0, 0, 0, 0};");
    if (key.perStageConstants) {
        // Reloaded for each general stage, then with the global ones for the final combiner.
        out.Line("TEMP CC0, CC1;");
    } else {
        out.Line("PARAM CC0 = program.local[%d];", kLocalConstantColor0);
        out.Line("PARAM CC1 = program.local[%d];", kLocalConstantColor1);
    }
    out.Line("PARAM FOGP = state.fog.params;");
    out.Line("PARAM DR = state.depth.range;");
    out.Line("PARAM %s = program.local[%d];", kHostZero, kLocalHostZero);
    for (int i = 0; i < key.units; ++i) {
        out.Line("TEMP T%d;", i);
        if (IsDotProductOperation(key.unit[i].operation)) {
            out.Line("TEMP D%d;", i);
        }
        if (SeparateResult(key.unit[i])) {
            out.Line("TEMP S%d;", i);
        }
    }
    out.Line("TEMP CO, NV, EV, CA0, CA1, CA2, CR, CP;");
    out.Line("TEMP PRI, SEC, SP0, SP1, FOGR, MX, COL;");
    out.Line("TEMP VA, VB, VC, VD, AB, CD, SUM;");
    out.Line("TEMP FA, FB, FC, FD, FE, FF, FG, EF, SPS;");

    bool dotDone[kMaxFragmentUnits] = {};
    for (int i = 0; i < key.units; ++i) {
        FetchUnit(out, key, i, dotDone);
    }
    // The fog register is filled only when something reads it.
    if (key.combiners ? CombinersReadFog(key) : key.fogMode != GL_NONE) {
        out.Line("MOV FOGR.xyz, state.fog.color;");
        FogFactor(out, key.fogMode);
    }

    if (key.combiners) {
        RegisterRanges ranges;
        for (int i = 0; i < key.units; ++i) {
            ranges.texture[i] = FetchedRanges(key.unit[i], key.textureShader);
            if ((key.unclamped & kUnclampedTextures) && ranges.texture[i].rgb.hi > 0) {
                // A float texture's texels reach the registers clamped to their range.
                out.Line("MAX T%d, T%d, -K.y;", i, i);
                out.Line("MIN T%d, T%d, K.y;", i, i);
                ranges.texture[i] = {kSignedRange, kSignedRange};
            }
        }
        if (key.unclamped & kUnclampedColors) {
            for (const char* colour : {"PRI", "SEC"}) {
                out.Line("MAX %s, fragment.color.%s, -K.y;", colour,
                         colour[0] == 'P' ? "primary" : "secondary");
                out.Line("MIN %s, %s, K.y;", colour, colour);
            }
            ranges.primary = ranges.secondary = {kSignedRange, kSignedRange};
        } else {
            out.Line("MOV PRI, fragment.color.primary;");
            out.Line("MOV SEC, fragment.color.secondary;");
        }
        out.Line("MOV SP0, ZERO;");
        if (key.units > 0) {
            out.Line("MOV SP0.w, T0.w;");
            ranges.spare[0].alpha = ranges.texture[0].alpha;
        }
        out.Line("MOV SP1, ZERO;");
        const LivePortions live = FindLivePortions(key);
        for (int s = 0; s < key.numGeneralCombiners; ++s) {
            if (live.rgb[s] || live.alpha[s]) {
                if (key.perStageConstants) {
                    out.Line("MOV CC0, program.local[%d];", kLocalStageConstant + 2 * s);
                    out.Line("MOV CC1, program.local[%d];", kLocalStageConstant + 2 * s + 1);
                }
                GeneralStage(out, key.general[s], s, live.rgb[s], live.alpha[s], ranges, key.units);
            }
        }
        if (key.perStageConstants) {
            out.Line("MOV CC0, program.local[%d];", kLocalConstantColor0);
            out.Line("MOV CC1, program.local[%d];", kLocalConstantColor1);
        }
        FinalCombiner(out, key, ranges);
    } else {
        TextureEnvironment(out, key);
    }
    out.Line("END");
    return OptimiseFragmentProgram(text);
}

} // namespace nvemu
