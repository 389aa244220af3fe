#pragma once

// Everything the entry point, the tests and the benchmark drive.
#include "application_state.h"
#include "attenuation_modes.h"
#include "attenuation_textures.h"
#include "cube.h"
#include "decal_texture.h"
#include "frame.h"
#include "lifecycle.h"
