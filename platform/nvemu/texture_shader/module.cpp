#include "../fragment_program/modules.h"

namespace nvemu {

namespace {
const ProcEntry kProcs[] = {{nullptr, nullptr}};
} // namespace

const Module textureShaderModule = {"GL_NV_texture_shader",
                                    kProcs,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};

} // namespace nvemu
