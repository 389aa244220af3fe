#pragma once

#include "extensions.h"

// Reads a whole file and loads it as the text of an NV_vertex_program program object; true when
// the driver accepted it. Needs a current context and a successful SetUpNV_vertex_program.
bool LoadNV_vertex_program(const char* filename, GLuint programId);
