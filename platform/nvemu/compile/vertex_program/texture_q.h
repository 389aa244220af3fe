#pragma once

// What a vertex program writes to the q of each texture coordinate set (o[TEXn].w), as a small
// expression of its constants, program parameters and attribute components: found once per
// program, evaluated at a draw against what is known there. A fetch whose q is exactly 1 at
// every vertex of a draw needs no division by q. Plain data, no GL calls.

#include "program.h"

#include <cstdint>
#include <vector>

namespace nvemu {
namespace vp {

constexpr int kTextureResults = kResultCount - kTex0;

enum class QOp : std::uint8_t {
    Constant,     // value
    Attribute,    // v[index].component
    Parameter,    // c[index].component
    Negate,       // -a
    Absolute,     // |a|
    Product,      // a * b
    Sum,          // a + b (+ c + d)
    Reciprocal,   // RCP, RSQ, RCC: only 1 has an exact result (1)
    Minimum,      // min(a, b)
    Maximum,      // max(a, b)
    Less,         // a < b ? 1 : 0
    GreaterEqual, // a >= b ? 1 : 0
};

struct QNode {
    QOp op = QOp::Constant;
    std::uint8_t count = 0; // children
    std::uint8_t index = 0;
    std::uint8_t component = 0;
    float value = 0;
    std::uint16_t child[4] = {};
};

// Children come before their parents, so one pass in order evaluates every node.
struct TextureQ {
    static constexpr int kUnknown = -1;
    static constexpr int kMaxNodes = 512;
    std::vector<QNode> nodes;
    int root[kTextureResults] = {kUnknown, kUnknown, kUnknown, kUnknown,
                                 kUnknown, kUnknown, kUnknown, kUnknown};
    std::uint16_t attributesRead[kTextureResults] = {}; // bit per v register, per result
};

// Relative parameter reads, and anything that depends on them, are unknown.
TextureQ AnalyseTextureQ(const Program& program);

// What is known at a draw: every program parameter, and the attribute components that are the
// same at every vertex (the rest are taken to be finite numbers).
struct QInputs {
    const float (*parameters)[4] = nullptr; // kParameters rows
    float attribute[kAttributes][4] = {};
    std::uint8_t attributeKnown[kAttributes] = {}; // bit per component
};

// Bit n set when o[TEXn].w is exactly 1 for every vertex, whatever order or fusion the host's
// arithmetic uses; only the results in `results` are evaluated.
std::uint8_t ResultsWithUnitQ(const TextureQ& q, const QInputs& inputs, std::uint8_t results);

} // namespace vp
} // namespace nvemu
