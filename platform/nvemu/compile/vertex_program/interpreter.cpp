/*
 * Runs a parsed program straight through, one instruction after another, with no branches. Each
 * step fetches its operands with swizzle and negation applied, computes a four-component result
 * and stores it through the destination's write mask. Temporaries and results start afresh on each
 * run, while the parameters belong to the caller: a write to them is seen by later instructions
 * and outlasts the run. The caller must point machine.parameters at its array before running a
 * program that uses parameters.
 */
#include "interpreter.h"

#include "opcodes.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace nvemu {
namespace vp {

namespace {

struct Vec {
    float v[4];
};

// Denormals are not supported: taken and given as zero.
float Flush(float x) {
    // The sign is kept: a negative denormal becomes -0, whose reciprocal is negative infinity.
    return std::fpclassify(x) == FP_SUBNORMAL ? std::copysign(0.0f, x) : x;
}

// Reads a register by value, so an instruction may overwrite its own source: the result is stored
// only after all operands are fetched.
Vec Fetch(const Source& source, const Machine& machine) {
    static const float kZero[4] = {0, 0, 0, 0};
    const float* reg = kZero;
    switch (source.file) {
    case File::Attribute:
        reg = machine.attributes[source.index];
        break;
    case File::Parameter: {
        // Only the relative form can leave the array, as the address register is set at run time.
        // Such a read yields zeros through kZero rather than touching memory outside.
        long index = source.relative ? static_cast<long>(machine.address) + source.offset
                                     : static_cast<long>(source.index);
        if (index >= 0 && index < kParameters)
            reg = machine.parameters[index];
        break;
    }
    case File::Temporary:
        reg = machine.temporaries[source.index];
        break;
    default:
        break;
    }
    Vec out;
    for (int c = 0; c < 4; ++c) {
        // The swizzle picks the component first, then negation applies to what was picked.
        float value = Flush(reg[source.swizzle[c]]);
        out.v[c] = source.negate ? -value : value;
    }
    return out;
}

// 2 to the power of an already floored x. The clamp keeps the cast to int defined for huge values;
// beyond ±1000 a float has long since become infinity or zero anyway.
float Exp2Floor(float x) {
    return std::ldexp(1.0f, static_cast<int>(std::fmax(std::fmin(x, 1000.0f), -1000.0f)));
}

float Log2Approx(float x) {
    return std::log2(x);
}

} // namespace

void Execute(const Program& program, Machine& machine) {
    std::memset(machine.temporaries, 0, sizeof machine.temporaries);
    for (auto& result : machine.results) {
        result[0] = result[1] = result[2] = 0;
        result[3] = 1;
    }
    machine.address = 0;
    const float inf = std::numeric_limits<float>::infinity();

    for (const Instruction& instruction : program.instructions) {
        int sources = SourceCount(Info(instruction.opcode).form);
        Vec a = Fetch(instruction.source[0], machine);
        // Operands the instruction does not have stay zero and are not fetched.
        Vec b = sources > 1 ? Fetch(instruction.source[1], machine) : Vec{};
        Vec c = sources > 2 ? Fetch(instruction.source[2], machine) : Vec{};
        Vec r = {{0, 0, 0, 0}};
        switch (instruction.opcode) {
        case Opcode::ARL: {
            float f = std::floor(a.v[0]);
            // Written as a negated test so that NaN also lands on the lower bound; casting NaN or
            // an out-of-range float to int is undefined.
            if (!(f > -2147483648.0f))
                f = -2147483648.0f;
            // 2147483520 is the largest float below 2^31; the next one up would not fit an int.
            if (f > 2147483520.0f)
                f = 2147483520.0f;
            machine.address = static_cast<int>(f);
            // The address register is the whole result, so the masked store below is skipped.
            continue;
        }
        case Opcode::MOV:
            r = a;
            break;
        case Opcode::MUL:
            for (int i = 0; i < 4; ++i)
                r.v[i] = a.v[i] * b.v[i];
            break;
        case Opcode::ADD:
            for (int i = 0; i < 4; ++i)
                r.v[i] = a.v[i] + b.v[i];
            break;
        case Opcode::MAD:
            for (int i = 0; i < 4; ++i)
                r.v[i] = a.v[i] * b.v[i] + c.v[i];
            break;
        case Opcode::RCP: {
            float x = a.v[0];
            float u = x == 1.0f ? 1.0f : 1.0f / x;
            r = {{u, u, u, u}};
            break;
        }
        case Opcode::RSQ: {
            float u = 1.0f / std::sqrt(std::fabs(a.v[0]));
            r = {{u, u, u, u}};
            break;
        }
        case Opcode::DP3: {
            float u = a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2];
            r = {{u, u, u, u}};
            break;
        }
        case Opcode::DP4: {
            float u = a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + a.v[3] * b.v[3];
            r = {{u, u, u, u}};
            break;
        }
        case Opcode::DPH: {
            float u = a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + b.v[3];
            r = {{u, u, u, u}};
            break;
        }
        case Opcode::RCC: {
            float x = a.v[0];
            float u = x == 1.0f ? 1.0f : 1.0f / x;
            const float high = 18446744073709551616.0f, low = 1.0f / high; // 2^64, 2^-64
            float magnitude = std::fabs(u);
            // The negated comparison sends NaN to the upper bound along with infinity. Zero as
            // input gives infinity, hence 2^64, and copysign restores the sign afterwards.
            if (!(magnitude <= high))
                magnitude = high;
            else if (magnitude < low)
                magnitude = low;
            u = std::copysign(magnitude, u);
            r = {{u, u, u, u}};
            break;
        }
        case Opcode::SUB:
            for (int i = 0; i < 4; ++i)
                r.v[i] = a.v[i] - b.v[i];
            break;
        case Opcode::ABS:
            for (int i = 0; i < 4; ++i)
                r.v[i] = a.v[i] >= 0 ? a.v[i] : -a.v[i];
            break;
        case Opcode::DST:
            r = {{1.0f, a.v[1] * b.v[1], a.v[2], b.v[3]}};
            break;
        case Opcode::MIN:
            for (int i = 0; i < 4; ++i)
                r.v[i] = a.v[i] < b.v[i] ? a.v[i] : b.v[i];
            break;
        case Opcode::MAX:
            for (int i = 0; i < 4; ++i)
                r.v[i] = a.v[i] >= b.v[i] ? a.v[i] : b.v[i];
            break;
        case Opcode::SLT:
            for (int i = 0; i < 4; ++i)
                r.v[i] = a.v[i] < b.v[i] ? 1.0f : 0.0f;
            break;
        case Opcode::SGE:
            for (int i = 0; i < 4; ++i)
                r.v[i] = a.v[i] >= b.v[i] ? 1.0f : 0.0f;
            break;
        case Opcode::EXP: {
            float x = a.v[0];
            // The infinities are handled apart because x - floor(x) would be infinity minus
            // infinity, a NaN.
            if (x == -inf) {
                r = {{0, 0, 0, 1}};
            } else if (x == inf) {
                r = {{inf, 0, inf, 1}};
            } else {
                // For x = -1.5: f = -2, q = 0.25, frac = 0.5, and the third component is 0.25 *
                // 1.4142 = 0.3536.
                float f = std::floor(x);
                float q = Exp2Floor(f);
                float frac = x - f;
                r = {{q, frac, q * std::exp2(frac), 1.0f}};
            }
            break;
        }
        case Opcode::LOG: {
            float x = std::fabs(a.v[0]);
            if (x == 0.0f) {
                r = {{-inf, 1, -inf, 1}};
            } else if (x == inf) {
                r = {{inf, 1, inf, 1}};
            } else {
                int exponent;
                // frexp gives a mantissa in [0.5, 1); doubling it and lowering the exponent by one
                // moves it to [1, 2). For x = 10: 0.625 and 4 become 1.25 and 3, so the third
                // component is 3 + 0.3219.
                float mantissa = std::frexp(x, &exponent) * 2.0f;
                float e = static_cast<float>(exponent - 1);
                r = {{e, mantissa, e + Log2Approx(mantissa), 1.0f}};
            }
            break;
        }
        case Opcode::LIT: {
            float x = a.v[0] < 0 ? 0 : a.v[0];
            float y = a.v[1] < 0 ? 0 : a.v[1];
            float w = a.v[3];
            // The exponent is held within ±127.99609375.
            const float limit = 128.0f - 1.0f / 256.0f;
            if (w < -limit)
                w = -limit;
            else if (w > limit)
                w = limit;
            float z = 0.0f;
            // A zero exponent is decided apart: with y = 0 the product would be 0 * -infinity, a
            // NaN. For y = 0 and positive w, log2 gives -infinity and exp2 turns it into 0.
            if (x > 0.0f)
                z = w == 0.0f ? 1.0f : std::exp2(w * std::log2(y));
            r = {{1.0f, x, z, 1.0f}};
            break;
        }
        }
        const Destination& d = instruction.destination;
        float* target = nullptr;
        if (d.file == File::Temporary)
            target = machine.temporaries[d.index];
        else if (d.file == File::Result)
            target = machine.results[d.index];
        else if (d.file == File::Parameter)
            target = machine.parameters[d.index];
        if (target == nullptr)
            continue;
        // Components outside the mask keep their former value.
        for (int i = 0; i < 4; ++i)
            if (d.mask & (1u << i))
                target[i] = Flush(r.v[i]);
    }
}

} // namespace vp
} // namespace nvemu
