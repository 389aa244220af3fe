#include "../fragment_program/modules.h"

namespace nvemu {

namespace {
const ProcEntry kProcs[] = {{nullptr, nullptr}};
} // namespace

const Module registerCombinersModule = {"GL_NV_register_combiners",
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
