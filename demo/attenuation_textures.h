#pragma once

// As on Windows, the GL headers want windows.h ahead of them.
#include <windows.h>

#include "extensions.h"

// Builds the five falloff lookup textures on the active texture unit. The 3D one only when
// EXT_texture3D is there; otherwise *attenuation3D is left untouched. False (after logging why)
// when a working buffer could not be had.
bool CreateAttenuationTextures(GLuint* attenuation1D, GLuint* attenuation2D, GLuint* attenuation3D,
                               GLuint* gaussian1D, GLuint* gaussian2D);

// The two 32-entry profiles the textures are made of, indexed by texel.
void FillQuadraticProfile(unsigned char profile[32]);
void FillGaussianProfile(unsigned char profile[32]);
