#include "translator.h"

#include "opcodes.h"

#include <string>

namespace nvemu {
namespace vp {

namespace {

const char* const kComponents = "xyzw";

// Relative reads index an array with a zero vector before and after the parameters.
constexpr int kPaddedParameters = kParameters + 2;

class Writer {
  public:
    Writer(const Program& program, const TranslateOptions& options)
        : program_(program), options_(options) {}

    std::string Run() {
        out_.reserve(256 + program_.instructions.size() * 48);
        out_ += "!!ARBvp1.0\n";
        if (program_.positionInvariant)
            out_ += "OPTION ARB_position_invariant;\n";
        Declarations();
        InitialValues();
        for (const Instruction& instruction : program_.instructions)
            Emit(instruction);
        out_ += "END\n";
        return out_;
    }

  private:
    bool UsesParameters() const {
        for (const Instruction& instruction : program_.instructions)
            for (int i = 0; i < instruction.sourceCount; ++i)
                if (instruction.source[i].file == File::Parameter)
                    return true;
        return false;
    }

    void Declarations() {
        if (UsesParameters()) {
            // Relative reads outside 0..95 must read zero: pad the array at both ends and clamp
            // the index into the padding.
            const std::string env = "program.env[0.." + std::to_string(kParameters - 1) + "]";
            if (program_.relativeAddressing)
                out_ += "PARAM c[" + std::to_string(kPaddedParameters) + "] = { {0,0,0,0}, " + env +
                        ", {0,0,0,0} };\n";
            else
                out_ += "PARAM c[" + std::to_string(kParameters) + "] = { " + env + " };\n";
        }
        for (int i = 0; i < kTemporaries; ++i)
            if (program_.temporariesUsed & (1u << i))
                out_ += "TEMP R" + std::to_string(i) + ";\n";
        bool arl = false;
        for (const Instruction& instruction : program_.instructions)
            if (instruction.opcode == Opcode::ARL)
                arl = true;
        if (arl || program_.relativeAddressing)
            out_ += "TEMP nvA0;\n";
        bool fixups = false;
        for (const Instruction& instruction : program_.instructions)
            if (instruction.opcode == Opcode::EXP || instruction.opcode == Opcode::LOG ||
                instruction.opcode == Opcode::LIT || instruction.opcode == Opcode::RCC)
                fixups = true;
        if (fixups)
            out_ += "TEMP nvT, nvU, nvV;\n";
        if (program_.relativeAddressing)
            out_ += "TEMP nvAi;\nADDRESS A0;\n";
    }

    void InitialValues() {
        // Temporaries (and the address register) read before they are written start at zero.
        std::uint8_t written[kTemporaries] = {};
        std::uint16_t needZero = 0;
        bool addressWritten = false, addressNeedsZero = false;
        for (const Instruction& instruction : program_.instructions) {
            for (int i = 0; i < instruction.sourceCount; ++i) {
                const Source& s = instruction.source[i];
                if (s.relative && !addressWritten)
                    addressNeedsZero = true;
                if (s.file != File::Temporary)
                    continue;
                std::uint8_t used = Info(instruction.opcode).read[i];
                for (int c = 0; c < 4; ++c)
                    if ((used & (1u << c)) && !(written[s.index] & (1u << s.swizzle[c])))
                        needZero |= 1u << s.index;
            }
            if (instruction.destination.file == File::Temporary)
                written[instruction.destination.index] |= instruction.destination.mask;
            if (instruction.opcode == Opcode::ARL)
                addressWritten = true;
        }
        for (int i = 0; i < kTemporaries; ++i)
            if (needZero & (1u << i))
                out_ += "MOV R" + std::to_string(i) + ", {0,0,0,0};\n";
        if (addressNeedsZero)
            out_ += "MOV nvA0, {0,0,0,0};\n";

        // Results start at (0,0,0,1). An unwritten fog coordinate must give a fog factor of 1,
        // which no one value does for every fog mode: the layer keeps one for the current mode
        // in a local parameter. An unwritten point size must give glPointSize's.
        if (program_.resultMasks[kFogc] == 0)
            out_ += "MOV result.fogcoord.x, program.local[" + std::to_string(kLocalUnwrittenFog) +
                    "].x;\n";
        if (program_.resultMasks[kPsiz] == 0)
            out_ += "MOV result.pointsize.x, state.point.size.x;\n";
        for (int r = kCol0; r < kResultCount; ++r) {
            if (!ResultExists(r))
                continue;
            std::uint8_t mask = program_.resultMasks[r];
            if ((r == kFogc || r == kPsiz) && mask == 0)
                continue;
            std::uint8_t missing = static_cast<std::uint8_t>(~mask & 0xF);
            if (missing == 0)
                continue;
            out_ += "MOV ";
            out_ += ResultName(r);
            AppendMask(missing);
            out_ += ", {0,0,0,1};\n";
        }
    }

    bool ResultExists(int r) const { return r < kTex0 || r - kTex0 < options_.textureCoordinates; }

    static const char* ResultName(int r) {
        static const char* const kNames[kResultCount] = {"result.position",
                                                         "result.color.front.primary",
                                                         "result.color.front.secondary",
                                                         "result.color.back.primary",
                                                         "result.color.back.secondary",
                                                         "result.fogcoord",
                                                         "result.pointsize",
                                                         "result.texcoord[0]",
                                                         "result.texcoord[1]",
                                                         "result.texcoord[2]",
                                                         "result.texcoord[3]",
                                                         "result.texcoord[4]",
                                                         "result.texcoord[5]",
                                                         "result.texcoord[6]",
                                                         "result.texcoord[7]"};
        return kNames[r];
    }

    void AppendMask(std::uint8_t mask) {
        if (mask == 0xF)
            return;
        out_ += '.';
        for (int c = 0; c < 4; ++c)
            if (mask & (1u << c))
                out_ += kComponents[c];
    }

    void AttributeName(int index) {
        bool generic = (options_.genericAttributes & (1u << index)) != 0;
        if (index == 0) {
            out_ += "vertex.position";
        } else if (generic || index == 1 || index == 6 || index == 7 ||
                   (index >= kFirstTextureAttribute &&
                    index - kFirstTextureAttribute >= options_.textureCoordinates)) {
            out_ += "vertex.attrib[" + std::to_string(index) + "]";
        } else if (index == 2) {
            out_ += "vertex.normal";
        } else if (index == 3) {
            out_ += "vertex.color";
        } else if (index == 4) {
            out_ += "vertex.color.secondary";
        } else if (index == 5) {
            out_ += "vertex.fogcoord";
        } else {
            out_ += "vertex.texcoord[" + std::to_string(index - kFirstTextureAttribute) + "]";
        }
    }

    void SourceText(const Source& source, bool scalar) {
        if (source.negate)
            out_ += '-';
        switch (source.file) {
        case File::Attribute:
            AttributeName(source.index);
            break;
        case File::Parameter:
            if (source.relative) {
                out_ += "c[A0.x]";
            } else {
                out_ += "c[" +
                        std::to_string(source.index + (program_.relativeAddressing ? 1 : 0)) + "]";
            }
            break;
        case File::Temporary:
            out_ += "R" + std::to_string(source.index);
            break;
        default:
            break;
        }
        const std::uint8_t* s = source.swizzle;
        if (scalar) {
            out_ += '.';
            out_ += kComponents[s[0]];
        } else if (!(s[0] == 0 && s[1] == 1 && s[2] == 2 && s[3] == 3)) {
            out_ += '.';
            for (int c = 0; c < 4; ++c)
                out_ += kComponents[s[c]];
        }
    }

    void Emit(const Instruction& instruction) {
        const OpcodeInfo& info = Info(instruction.opcode);
        for (int i = 0; i < instruction.sourceCount; ++i) {
            const Source& s = instruction.source[i];
            if (!s.relative)
                continue;
            // Index into the padded array, clamped into its zero ends.
            out_ += "ADD nvAi.x, nvA0.x, {" + std::to_string(s.offset + 1) +
                    ",0,0,0}.x;\nMAX nvAi.x, nvAi.x, {0,0,0,0}.x;\n"
                    "MIN nvAi.x, nvAi.x, {" +
                    std::to_string(kPaddedParameters - 1) + ",0,0,0}.x;\nARL A0.x, nvAi.x;\n";
            break; // one distinct parameter per instruction
        }
        if (instruction.opcode == Opcode::ARL) {
            // Kept as a float; floored exactly as ARL floors.
            Operation("FLR nvA0.x, ", instruction.source[0], true, ";\n");
            return;
        }
        const Destination& d = instruction.destination;
        if (d.file == File::Result && !ResultExists(d.index))
            return;
        if (instruction.opcode == Opcode::EXP && (d.mask & 0x2)) {
            EmitExp(instruction);
            return;
        }
        if (instruction.opcode == Opcode::LOG && (d.mask & 0x2)) {
            EmitLog(instruction);
            return;
        }
        if (instruction.opcode == Opcode::LIT && (d.mask & 0x4)) {
            EmitLit(instruction);
            return;
        }
        if (instruction.opcode == Opcode::RCC) {
            EmitRcc(instruction);
            return;
        }
        out_ += info.name;
        out_ += ' ';
        DestinationText(d, d.mask);
        for (int i = 0; i < instruction.sourceCount; ++i) {
            out_ += ", ";
            SourceText(instruction.source[i], info.scalar);
        }
        out_ += ";\n";
    }

    void DestinationText(const Destination& d, std::uint8_t mask) {
        if (d.file == File::Result)
            out_ += ResultName(d.index);
        else
            out_ += "R" + std::to_string(d.index);
        AppendMask(mask);
    }

    // Writes `head`, the source and `tail`: the first line of an instruction's expansion.
    void Operation(const char* head, const Source& source, bool scalar, const char* tail) {
        out_ += head;
        SourceText(source, scalar);
        out_ += tail;
    }

    // Writes `opcode dst(mask), operand;` when mask is not empty.
    void Line(const char* opcode, const Destination& d, std::uint8_t mask, const char* operand) {
        if (mask == 0)
            return;
        out_ += opcode;
        out_ += ' ';
        DestinationText(d, mask);
        out_ += ", ";
        out_ += operand;
        out_ += ";\n";
    }

    // The host's EXP gives NaN for the fraction of an infinite input, where NV gives 0: clamp
    // the input to finite values first (beyond 2^24 every float is whole, so nothing else
    // changes).
    void EmitExp(const Instruction& instruction) {
        const Destination& d = instruction.destination;
        Operation("MAX nvT.x, ", instruction.source[0], true,
                  ", {-1e30,0,0,0}.x;\nMIN nvT.x, nvT.x, {1e30,0,0,0}.x;\n");
        Line("EXP", d, d.mask & ~0x2, "nvT.x");
        Line("FRC", d, 0x2, "nvT.x");
    }

    // The host's LOG gives NaN for the mantissa of 0 and of infinities, where NV gives 1:
    // take the mantissa of the input clamped to finite normal values, and 1 for infinities.
    void EmitLog(const Instruction& instruction) {
        const Destination& d = instruction.destination;
        Operation("ABS nvT.x, ", instruction.source[0], true,
                  ";\nMAX nvT.y, nvT.x, {1.17549435e-38,0,0,0}.x;\n"
                  "MIN nvT.y, nvT.y, {3.40282347e38,0,0,0}.x;\n"
                  "SGE nvT.z, {3.40282347e38,0,0,0}.x, nvT.x;\n"
                  "LOG nvU, nvT.y;\nADD nvU.y, nvU.y, {-1,0,0,0}.x;\n");
        Line("LOG", d, d.mask & ~0x2, "nvT.x");
        Line("MAD", d, 0x2, "nvU.y, nvT.z, {1,0,0,0}.x");
    }

    // Where the specular dot product is 0 NV computes EXP(w * LOG(0)) with LOG(0) = -Inf and
    // 0 times anything 0: 1 for a power of 0, +Inf for a negative one. The host gives 0 for
    // both. Infinity comes from RCP(+0), taken with MAX so that no select multiplies it.
    void EmitLit(const Instruction& instruction) {
        const Destination& d = instruction.destination;
        Operation("MOV nvT, ", instruction.source[0], false,
                  ";\nLIT nvU, nvT;\n"
                  "SLT nvV.x, {0,0,0,0}.x, nvU.y;\n"
                  "SGE nvV.y, {0,0,0,0}.x, nvT.y;\n"
                  "MUL nvV.y, nvV.y, nvV.x;\n"
                  "ABS nvV.z, nvT.w;\nSGE nvV.z, {0,0,0,0}.x, nvV.z;\n"
                  "MUL nvV.z, nvV.z, nvV.x;\n"
                  "SLT nvV.w, nvT.w, {0,0,0,0}.x;\n"
                  "MUL nvV.w, nvV.w, nvV.y;\n"
                  "ADD nvT.z, {1,0,0,0}.x, -nvU.z;\n"
                  "MAD nvU.z, nvV.z, nvT.z, nvU.z;\n"
                  "ADD nvV.w, nvV.w, {-1,0,0,0}.x;\n"
                  "MUL nvV.w, nvV.w, {1e30,0,0,0}.x;\n"
                  "RCP nvV.w, nvV.w;\n"
                  "MAX nvU.z, nvU.z, nvV.w;\n");
        Line("MOV", d, d.mask, "nvU");
    }

    // RCC: the reciprocal's magnitude clamped to [2^-64, 2^64], its sign kept. A reciprocal of
    // +-Inf is +-0, whose sign only the input still shows; one of -0 is -Inf.
    void EmitRcc(const Instruction& instruction) {
        const Destination& d = instruction.destination;
        Operation("MOV nvT.x, ", instruction.source[0], true,
                  ";\nRCP nvT.y, nvT.x;\n"
                  "SLT nvT.z, nvT.x, {0,0,0,0}.x;\n"
                  "SLT nvT.w, nvT.y, {0,0,0,0}.x;\n"
                  "MAX nvT.z, nvT.z, nvT.w;\n"
                  "MAD nvT.z, nvT.z, {-2,0,0,0}.x, {1,0,0,0}.x;\n"
                  "ABS nvT.y, nvT.y;\n"
                  "MAX nvT.y, nvT.y, {5.42101086e-20,0,0,0}.x;\n"
                  "MIN nvT.y, nvT.y, {1.84467441e19,0,0,0}.x;\n");
        Line("MUL", d, d.mask, "nvT.y, nvT.z");
    }

    const Program& program_;
    const TranslateOptions& options_;
    std::string out_;
};

} // namespace

std::string TranslateToArb(const Program& program, const TranslateOptions& options) {
    Writer writer(program, options);
    return writer.Run();
}

} // namespace vp
} // namespace nvemu
