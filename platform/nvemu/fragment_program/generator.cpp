/*
 * Turns a FragmentKey into the text of one ARB fragment program that stands in for texture
 * shaders, register combiners or the conventional texture environment. GenerateFragmentProgram
 * declares the program's variables, emits the fetches unit by unit into T0, T1 and so on, then the
 * fog factor, and last one of two colour paths: general stages with the final combiner, or the
 * texture environment. The helpers meet through the program's own variables, with K and KF as
 * constants and MX as scratch, so a line that writes a variable must be emitted before the lines
 * that read it.
 */
#include "generator.h"

#include "../texture_shader/api.h"

#include <cstdarg>
#include <cstdio>

namespace nvemu {

namespace {

// Appends lines to a string it does not own, so the string must outlive the writer.
class Writer {
  public:
    explicit Writer(std::string& text) : text_(text) {}

    // The attribute counts the object pointer as argument 1, so the format is 2 and its values
    // start at 3. vsnprintf cuts a line at 255 characters, so a longer instruction needs a larger
    // buffer.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buffer[256];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        text_ += buffer;
        text_ += '\n';
    }

  private:
    std::string& text_;
};

// The register a combiner input names, as a program variable.
std::string Register(GLenum name, int units) {
    // A texture unit past the key's count, or an unknown name, reads as zero instead of naming an
    // undeclared variable. For an output the name must map to a TEMP, since ZERO, CC0 and CC1 are
    // PARAMs and cannot be written.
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

// Applies an input mapping in place to the components in `mask` of `v`. Registers hold values
// in [-1, 1], so the mappings need no further clamping than the table gives.
void Map(Writer& out, const char* v, const char* mask, GLenum mapping) {
    switch (mapping) {
    case GL_UNSIGNED_IDENTITY_NV:
        out.Line("MAX %s.%s, %s, K.x;", v, mask, v);
        break;
    case GL_UNSIGNED_INVERT_NV:
        // Clamps to [0, 1] before subtracting from K.y, which is 1: 0.25 becomes 0.75 and -0.5
        // becomes 1.
        out.Line("MOV_SAT %s.%s, %s;", v, mask, v);
        out.Line("SUB %s.%s, K.y, %s;", v, mask, v);
        break;
    case GL_EXPAND_NORMAL_NV:
        // Computes 2 * max(v, 0) - 1, so 0.25 becomes -0.5 and a negative value becomes -1.
        out.Line("MAX %s.%s, %s, K.x;", v, mask, v);
        out.Line("MAD %s.%s, %s, K.z, -K.y;", v, mask, v);
        break;
    case GL_EXPAND_NEGATE_NV:
        out.Line("MAX %s.%s, %s, K.x;", v, mask, v);
        out.Line("MAD %s.%s, %s, -K.z, K.y;", v, mask, v);
        break;
    case GL_HALF_BIAS_NORMAL_NV:
        out.Line("MAX %s.%s, %s, K.x;", v, mask, v);
        out.Line("SUB %s.%s, %s, K.w;", v, mask, v);
        break;
    case GL_HALF_BIAS_NEGATE_NV:
        out.Line("MAX %s.%s, %s, K.x;", v, mask, v);
        out.Line("SUB %s.%s, K.w, %s;", v, mask, v);
        break;
    case GL_SIGNED_NEGATE_NV:
        out.Line("MOV %s.%s, -%s;", v, mask, v);
        break;
    default: // GL_SIGNED_IDENTITY_NV
        break;
    }
}

// The dot product of unit j's (s, t, r) with its previous input's colour, into Dj.x.
void DotProduct(Writer& out, const FragmentKey& key, int j) {
    // The previous unit's T must already be fetched, and Dj is declared only when unit j has a dot
    // product operation.
    const KeyUnit& unit = key.unit[j];
    if (unit.expandDot) {
        // Expands colours from [0, 1] to [-1, 1] as 2c - 1, so 0.5 reads as 0. CO is free for this
        // because a fetch fills it only after its dot products are done.
        out.Line("MAD CO, T%d, K.z, -K.y;", unit.previous);
        out.Line("DP3 D%d.x, fragment.texcoord[%d], CO;", j, j);
    } else {
        out.Line("DP3 D%d.x, fragment.texcoord[%d], T%d;", j, j, unit.previous);
    }
}

void FetchTexture(Writer& out, const FragmentKey& key, int i, bool* dotDone);

// The white is written right after the fetch so that later units and both colour paths see it. The
// modulate case of TextureEnvironment relies on it: multiplying by 1 leaves the colour alone.
void FetchUnit(Writer& out, const FragmentKey& key, int i, bool* dotDone) {
    FetchTexture(out, key, i, dotDone);
    if (key.unit[i].format == GL_ALPHA) {
        // Texture shaders see an alpha texture as white with its alpha.
        out.Line("MOV T%d.xyz, K.y;", i);
    }
}

void FetchTexture(Writer& out, const FragmentKey& key, int i, bool* dotDone) {
    const KeyUnit& unit = key.unit[i];
    // The diffuse cube map case emits the next unit's dot product early, and dotDone keeps it from
    // being emitted twice.
    if (IsDotProductOperation(unit.operation) && !dotDone[i]) {
        DotProduct(out, key, i);
        dotDone[i] = true;
    }
    switch (unit.operation) {
    case GL_TEXTURE_1D:
    case GL_TEXTURE_2D:
    case GL_TEXTURE_3D:
    case GL_TEXTURE_RECTANGLE_NV: {
        const char* target = unit.operation == GL_TEXTURE_1D   ? "1D"
                             : unit.operation == GL_TEXTURE_2D ? "2D"
                             : unit.operation == GL_TEXTURE_3D ? "3D"
                                                               : "RECT";
        // TXP divides the coordinates by q before the lookup; TEX takes them as they are.
        out.Line("%s T%d, fragment.texcoord[%d], texture[%d], %s;", unit.projective ? "TXP" : "TEX",
                 i, i, i, target);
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
        // Both comparisons cover all four components and the loop picks which one counts for each.
        // With cullLess equal to 1, x keeps the SLT result and passes when s < 0, while yzw take
        // the SGE result and pass at 0 or above.
        out.Line("SGE VA, fragment.texcoord[%d], K.x;", i);
        std::string geq;
        for (int k = 0; k < 4; ++k) {
            if (!(unit.cullLess & (1u << k))) {
                geq += "xyzw"[k];
            }
        }
        // With all four bits set the write mask would be empty and the MOV malformed.
        if (!geq.empty()) {
            out.Line("MOV MX.%s, VA;", geq.c_str());
        }
        // Turns 1 into 0.5 and 0 into -0.5, because KIL discards only on a component below zero.
        out.Line("SUB MX, MX, K.w;");
        out.Line("KIL MX;");
        out.Line("MOV T%d, ZERO;", i);
        break;
    }
    case GL_DEPENDENT_AR_TEXTURE_2D_NV:
        out.Line("TEX T%d, T%d.wxxx, texture[%d], 2D;", i, unit.previous, i);
        break;
    case GL_DEPENDENT_GB_TEXTURE_2D_NV:
        out.Line("TEX T%d, T%d.yzzz, texture[%d], 2D;", i, unit.previous, i);
        break;
    case GL_DOT_PRODUCT_TEXTURE_2D_NV:
    case GL_DOT_PRODUCT_TEXTURE_RECTANGLE_NV:
        // The scalar first fills all of CO, then y is replaced, so s is the previous unit's dot
        // product and t is this one's. Fetching in ascending order has made the former ready.
        out.Line("MOV CO, D%d.x;", i - 1);
        out.Line("MOV CO.y, D%d.x;", i);
        out.Line("TEX T%d, CO, texture[%d], %s;", i, i,
                 unit.operation == GL_DOT_PRODUCT_TEXTURE_2D_NV ? "2D" : "RECT");
        break;
    case GL_DOT_PRODUCT_TEXTURE_CUBE_MAP_NV:
        out.Line("MOV CO, D%d.x;", i - 2);
        out.Line("MOV CO.y, D%d.x;", i - 1);
        out.Line("MOV CO.z, D%d.x;", i);
        out.Line("TEX T%d, CO, texture[%d], CUBE;", i, i);
        break;
    case GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV:
        // Its third coordinate is the next stage's dot product; that stage reads nothing later.
        DotProduct(out, key, i + 1);
        // Unit i + 1 must exist and have a dot product operation, or its D is not declared. For i
        // = 2 the lookup direction is (D1, D2, D3).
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
            // The eye vector is spread over the q coordinates of the three units that supply the
            // normal.
            out.Line("MOV EV, fragment.texcoord[%d].w;", i - 2);
            out.Line("MOV EV.y, fragment.texcoord[%d].w;", i - 1);
            out.Line("MOV EV.z, fragment.texcoord[%d].w;", i);
        } else {
            out.Line("MOV EV, program.local[%d];", kLocalConstEye + i);
        }
        out.Line("DP3 MX.x, NV, EV;");
        out.Line("DP3 MX.y, NV, NV;");
        // Dividing by N.N spares normalising N. With N = (0, 0, 2) and E = (1, 0, 1), N.E is 2 and
        // N.N is 4, the doubled quotient is 1 and CO becomes (-1, 0, 1).
        out.Line("RCP MX.y, MX.y;");
        out.Line("MUL MX.x, MX.x, MX.y;");
        out.Line("ADD MX.x, MX.x, MX.x;");
        out.Line("MAD CO, NV, MX.x, -EV;");
        out.Line("TEX T%d, CO, texture[%d], CUBE;", i, i);
        break;
    case GL_DOT_PRODUCT_DEPTH_REPLACE_NV:
        // Outside the depth range the fragment is rejected.
        out.Line("RCP MX.x, D%d.x;", i);
        out.Line("MUL MX.x, D%d.x, MX.x;", i - 1);
        // The depth range may be reversed, so its bounds are sorted first. MX.y and MX.z become
        // the distances to the lower and upper bound: for range 0 to 1 and depth 1.5, MX.z is -0.5
        // and KIL discards the fragment.
        out.Line("MIN MX.y, DR.x, DR.y;");
        out.Line("MAX MX.z, DR.x, DR.y;");
        out.Line("SUB MX.y, MX.x, MX.y;");
        out.Line("SUB MX.z, MX.z, MX.x;");
        out.Line("KIL MX.yzyz;");
        out.Line("MOV result.depth.z, MX.x;");
        out.Line("MOV T%d, ZERO;", i);
        break;
    default:
        // T is set even when nothing is fetched, because later code may read it and an unwritten
        // TEMP is undefined.
        out.Line("MOV T%d, ZERO;", i);
        break;
    }
}

void FogFactor(Writer& out, GLenum mode) {
    switch (mode) {
    case GL_LINEAR:
        // FOGP is (density, start, end, 1 / (end - start)), so this gives (end - f) / (end -
        // start). With start 10, end 20 and f 15 the factor is 0.5.
        out.Line("SUB MX.x, FOGP.z, fragment.fogcoord.x;");
        out.Line("MUL_SAT FOGR.w, MX.x, FOGP.w;");
        break;
    case GL_EXP:
        out.Line("MUL MX.x, FOGP.x, fragment.fogcoord.x;");
        // KF.y is 1 / ln 2, which turns the power of 2 that EX2 computes into e to the power of
        // -(density * f).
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
        // A factor of 1 means no fog. It is still written, since a combiner may read the fog
        // register's alpha.
        out.Line("MOV FOGR.w, K.y;");
        break;
    }
}

void LoadGeneralVariable(Writer& out, const char* v, const KeyInput& rgb, const KeyInput& alpha,
                         int units) {
    const std::string rgbSource = Register(rgb.input, units);
    const std::string alphaSource = Register(alpha.input, units);
    // The rgb half takes the register's colour, or its alpha spread over xyz; the alpha half takes
    // a single component, blue or alpha.
    out.Line("MOV %s.xyz, %s%s;", v, rgbSource.c_str(), rgb.usage == GL_ALPHA ? ".w" : "");
    out.Line("MOV %s.w, %s.%s;", v, alphaSource.c_str(), alpha.usage == GL_BLUE ? "z" : "w");
    if (rgb.mapping == alpha.mapping) {
        Map(out, v, "xyzw", rgb.mapping);
    } else {
        Map(out, v, "xyz", rgb.mapping);
        Map(out, v, "w", alpha.mapping);
    }
}

void ScaleBias(Writer& out, const char* v, const char* mask, const KeyPortion& portion) {
    // The bias is applied before the scale: with both, (0.75 - 0.5) * 2 gives 0.5.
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

void GeneralStage(Writer& out, const KeyStage& stage, int index, int units) {
    out.Line("# general combiner %d", index);
    static const char* const kVariables[4] = {"VA", "VB", "VC", "VD"};
    for (int v = 0; v < 4; ++v) {
        LoadGeneralVariable(out, kVariables[v], stage.rgb.variable[v], stage.alpha.variable[v],
                            units);
    }
    const KeyPortion& rgb = stage.rgb;
    const KeyPortion& alpha = stage.alpha;
    // DP3 writes its scalar to x, y and z alike. Alpha has no dot product form and is multiplied
    // in either case.
    out.Line("%s AB.xyz, VA, VB;", rgb.abDotProduct ? "DP3" : "MUL");
    out.Line("MUL AB.w, VA, VB;");
    out.Line("%s CD.xyz, VC, VD;", rgb.cdDotProduct ? "DP3" : "MUL");
    out.Line("MUL CD.w, VC, VD;");
    if (rgb.muxSum || alpha.muxSum) {
        // The mux picks CD when spare0's alpha is at least one half.
        out.Line("SUB MX.x, SP0.w, K.w;");
    }
    // CMP takes AB when MX.x is below zero and CD otherwise: a spare0 alpha of 0.4 gives -0.1 and
    // AB, while 0.5 gives 0 and CD.
    out.Line(rgb.muxSum ? "CMP SUM.xyz, MX.x, AB, CD;" : "ADD SUM.xyz, AB, CD;");
    out.Line(alpha.muxSum ? "CMP SUM.w, MX.x, AB, CD;" : "ADD SUM.w, AB, CD;");
    // SUM was formed from the raw products, so each result is scaled once here. With AB and CD
    // both 0.75 and a scale of one half, SUM is 1.5 * 0.5 = 0.75; scaling the products before
    // adding would give 0.375. The clamp then restores the range that Map counts on.
    for (const char* v : {"AB", "CD", "SUM"}) {
        ScaleBias(out, v, "xyz", rgb);
        ScaleBias(out, v, "w", alpha);
        out.Line("MAX %s, %s, -K.y;", v, v);
        out.Line("MIN %s, %s, K.y;", v, v);
    }
    // Every output comes from the stage's input registers: write them only now.
    const struct {
        const char* value;
        uint16_t rgbOutput;
        uint16_t alphaOutput;
    } outputs[3] = {{"AB", rgb.abOutput, alpha.abOutput},
                    {"CD", rgb.cdOutput, alpha.cdOutput},
                    {"SUM", rgb.sumOutput, alpha.sumOutput}};
    // A discarded output leaves its register as it was. If two outputs name the same register, the
    // later entry wins.
    for (const auto& output : outputs) {
        if (output.rgbOutput != GL_DISCARD_NV) {
            out.Line("MOV %s.xyz, %s;", Register(output.rgbOutput, units).c_str(), output.value);
        }
        if (output.alphaOutput != GL_DISCARD_NV) {
            out.Line("MOV %s.w, %s;", Register(output.alphaOutput, units).c_str(), output.value);
        }
    }
}

void LoadFinalVariable(Writer& out, const char* v, const KeyInput& input, int units) {
    const std::string source = Register(input.input, units);
    // Alpha or blue usage spreads one component over all four, so FG.w holds the chosen scalar.
    const char* swizzle = input.usage == GL_ALPHA ? ".w" : input.usage == GL_BLUE ? ".z" : "";
    out.Line("MOV %s, %s%s;", v, source.c_str(), swizzle);
    Map(out, v, "xyzw", input.mapping);
}

void FinalCombiner(Writer& out, const FragmentKey& key) {
    const int units = key.units;
    out.Line("# final combiner");
    // E and F are loaded first because their product EF, like the sum SPS below, is an input that
    // the other variables may name. E and F themselves must not name either, as neither is written
    // yet. finalInput holds A to G in order, hence 4 and 5.
    LoadFinalVariable(out, "FE", key.finalInput[4], units);
    LoadFinalVariable(out, "FF", key.finalInput[5], units);
    out.Line("MUL EF, FE, FF;");
    out.Line("MOV EF.w, K.x;");
    // Both terms lose their negative part before they are added: 0.8 and 0.5 give 1.3, or 1 with
    // the clamp.
    out.Line("MAX SPS, SP0, K.x;");
    out.Line("MAX MX, SEC, K.x;");
    out.Line("%s SPS, SPS, MX;", key.colorSumClamp ? "ADD_SAT" : "ADD");
    out.Line("MOV SPS.w, K.x;");
    LoadFinalVariable(out, "FA", key.finalInput[0], units);
    LoadFinalVariable(out, "FB", key.finalInput[1], units);
    LoadFinalVariable(out, "FC", key.finalInput[2], units);
    LoadFinalVariable(out, "FD", key.finalInput[3], units);
    LoadFinalVariable(out, "FG", key.finalInput[6], units);
    // Gives A * B + (1 - A) * C, to which D is added: A 0.25, B 1, C 0.4 and D 0.1 make 0.65.
    out.Line("LRP FA.xyz, FA, FB, FC;");
    out.Line("ADD_SAT result.color.xyz, FA, FD;");
    out.Line("MOV_SAT result.color.w, FG.w;");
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
        // The copy of the running colour that Combine takes on entry.
        return "CP";
    default:
        if (source >= GL_TEXTURE0 && source < GL_TEXTURE0 + units) {
            return "T" + std::to_string(source - GL_TEXTURE0);
        }
        return "ZERO";
    }
}

// Argument k of a combine function into CAk: the operand applied to the source.
void CombineArgument(Writer& out, const KeyCombine& c, int k, int unit, int units) {
    // Entries 0 to 2 of source and operand belong to the rgb function, 3 to 5 to the alpha
    // function.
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

void CombineFunction(Writer& out, uint16_t function, const char* mask) {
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
        // Computes four times the dot product of the arguments less one half: two arguments of (1,
        // 0.5, 0.5) give 4 * 0.25 = 1. CA0 and CA1 are overwritten, so nothing may use them as
        // arguments afterwards.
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

void Scale(Writer& out, const char* mask, uint8_t scale) {
    if (scale == 2) {
        out.Line("MUL CR.%s, CR, K.z;", mask);
    } else if (scale == 4) {
        out.Line("MUL CR.%s, CR, KF.x;", mask);
    }
}

void Combine(Writer& out, const FragmentKey& key, int i) {
    const KeyCombine& c = key.combine[i];
    // COL itself changes only on the last line, so every argument sees the result of the units
    // before this one.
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
    // The clamp follows the scale: 0.6 scaled by 2 is 1.2 and ends as 1.
    out.Line("MOV_SAT COL, CR;");
}

void TextureEnvironment(Writer& out, const FragmentKey& key) {
    out.Line("MOV COL, fragment.color.primary;");
    for (int i = 0; i < key.units; ++i) {
        // The functions differ by base format: an alpha texture leaves the colour alone, one
        // without alpha leaves the alpha, and decal is defined for RGB and RGBA only.
        const uint16_t format = key.unit[i].format != 0 ? key.unit[i].format : GL_RGBA;
        const bool alphaOnly = format == GL_ALPHA;
        const bool noAlpha = format == GL_RGB || format == GL_LUMINANCE;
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
            // FetchUnit made the colour of an alpha texture white, so without this test the blend
            // would replace COL.xyz with the environment colour.
            if (!alphaOnly) {
                out.Line("LRP_SAT COL.xyz, T%d, state.texenv[%d].color, COL;", i, i);
            }
            out.Line("MUL COL.w, COL.w, T%d.w;", i);
            break;
        case GL_ADD:
            // Adding the white of an alpha texture would saturate the colour.
            if (!alphaOnly) {
                out.Line("ADD_SAT COL.xyz, COL, T%d;", i);
            }
            out.Line("MUL COL.w, COL.w, T%d.w;", i);
            break;
        case GL_COMBINE:
            Combine(out, key, i);
            break;
        default: // GL_MODULATE
            out.Line("MUL_SAT COL, COL, T%d;", i);
            break;
        }
    }
    // The colour sum follows all units and precedes the fog, so the secondary colour is fogged
    // too.
    if (key.colorSum) {
        out.Line("ADD_SAT COL.xyz, COL, fragment.color.secondary;");
    }
    if (key.fogMode != GL_NONE) {
        // FOGR.w is the share of the fragment's own colour that remains, and alpha is not fogged.
        out.Line("LRP COL.xyz, FOGR.w, COL, state.fog.color;");
    }
    out.Line("MOV result.color, COL;");
}

} // namespace

// The text depends on the key alone. Constant colours and eye vectors come from program locals,
// and fog, depth range and environment colours from state bindings, so a change in their values
// needs no new program.
std::string GenerateFragmentProgram(const FragmentKey& key) {
    std::string text;
    text.reserve(4096);
    Writer out(text);
    out.Line("!!ARBfp1.0");
    out.Line("PARAM K = {0, 1, 2, 0.5};");
    out.Line("PARAM KF = {4, 1.4426950408889634, 0, 0};");
    out.Line("PARAM ZERO = {0, 0, 0, 0};");
    out.Line("PARAM CC0 = program.local[%d];", kLocalConstantColor0);
    out.Line("PARAM CC1 = program.local[%d];", kLocalConstantColor1);
    out.Line("PARAM FOGP = state.fog.params;");
    out.Line("PARAM DR = state.depth.range;");
    for (int i = 0; i < key.units; ++i) {
        out.Line("TEMP T%d;", i);
        if (IsDotProductOperation(key.unit[i].operation)) {
            out.Line("TEMP D%d;", i);
        }
    }
    out.Line("TEMP CO, NV, EV, CA0, CA1, CA2, CR, CP;");
    out.Line("TEMP PRI, SEC, SP0, SP1, FOGR, MX, COL;");
    out.Line("TEMP VA, VB, VC, VD, AB, CD, SUM;");
    out.Line("TEMP FA, FB, FC, FD, FE, FF, FG, EF, SPS;");

    bool dotDone[kMaxFragmentUnits] = {};
    // Ascending order is required: a unit may read the T of its previous input and the D of the
    // one or two units before it.
    for (int i = 0; i < key.units; ++i) {
        FetchUnit(out, key, i, dotDone);
    }
    // Fog must be ready before the combiners run, as they can read FOGR like any other register.
    out.Line("MOV FOGR.xyz, state.fog.color;");
    FogFactor(out, key.fogMode);

    if (key.combiners) {
        out.Line("MOV PRI, fragment.color.primary;");
        out.Line("MOV SEC, fragment.color.secondary;");
        out.Line("MOV SP0, ZERO;");
        // Spare0's alpha starts as the alpha of unit 0's texture. With no units T0 is not
        // declared, and the alpha stays 0.
        if (key.units > 0) {
            out.Line("MOV SP0.w, T0.w;");
        }
        out.Line("MOV SP1, ZERO;");
        // Each stage works on the registers as the stages before it left them, so they are emitted
        // in index order.
        for (int s = 0; s < key.numGeneralCombiners; ++s) {
            GeneralStage(out, key.general[s], s, key.units);
        }
        FinalCombiner(out, key);
    } else {
        TextureEnvironment(out, key);
    }
    out.Line("END");
    return text;
}

} // namespace nvemu
