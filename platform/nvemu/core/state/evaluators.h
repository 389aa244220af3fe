#pragma once

#include "../../compile/vertex_program/evaluator.h"

#include <cstdint>
#include <vector>

namespace nvemu {

struct EvaluatorState {
    AttribMap map1[kAttribMaps];
    AttribMap map2[kAttribMaps];
    std::uint16_t enabled1 = 0;
    std::uint16_t enabled2 = 0;
    bool autoNormal = false;
    // An attribute map has been defined (evaluations compiled into lists are then the layer's).
    bool defined = false;
    // The grids as last set with glMapGrid (for glEvalPoint inside Begin/End, where the host
    // cannot be asked).
    MapGrid grid1, grid2;
    // glPushAttrib saves the map enables (GL_ENABLE_BIT and GL_EVAL_BIT both hold them).
    struct Saved {
        std::uint16_t enabled1, enabled2;
        bool autoNormal;
    };
    std::vector<Saved> saved;
};

} // namespace nvemu
