/*
 * Holds register combiner settings as plain values with no pointers, so one assignment copies a
 * whole set. The current set stands beside a fixed array of saved sets, each with its own mask.
 */
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace nvemu {

constexpr int kMaxGeneralCombiners = 8;
// Saved copies for glPushAttrib; deeper than any host's attribute stack.
constexpr int kCombinerAttribStackDepth = 32;

struct CombinerInput {
    GLenum input;
    GLenum mapping;
    GLenum usage;
};

struct CombinerPortion {
    CombinerInput variable[4]; // A, B, C, D
    GLenum abOutput;
    GLenum cdOutput;
    GLenum sumOutput;
    GLenum scale;
    GLenum bias;
    bool abDotProduct;
    bool cdDotProduct;
    bool muxSum;
};

struct GeneralCombiner {
    CombinerPortion rgb;
    CombinerPortion alpha;
};

struct CombinerSettings {
    bool enabled = false;
    int numGeneralCombiners = 1;
    bool colorSumClamp = true;
    float constantColor[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    GeneralCombiner general[kMaxGeneralCombiners];
    CombinerInput finalInput[7]; // A to G

    // The elements of general and finalInput have no initialisers of their own, so giving them
    // their starting values is left to this constructor.
    CombinerSettings();
};

struct RegisterCombinersState {
    CombinerSettings settings;
    CombinerSettings saved[kCombinerAttribStackDepth];
    GLbitfield savedMask[kCombinerAttribStackDepth] = {};
    int depth = 0;
};

} // namespace nvemu
