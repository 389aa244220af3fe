#pragma once

// The demo's global state: everything the start-up, the set-ups and the frame share.

// As on Windows, the GL headers want windows.h ahead of them.
#include <windows.h>

#include "extensions.h"

#include <GL/glu.h>

#include "color.h"
#include "image.h"
#include "vector3d.h"

enum AttenuationMode {
    TEXTURE_ATTENUATION = 0,
    PASS_THROUGH_ATTENUATION = 1,
    TEXTURE_3D_ATTENUATION = 2,
    GAUSSIAN_TEXTURE_ATTENUATION = 3
};

extern COLOR lightColors[4];
extern int currentColor;
extern AttenuationMode attenuationMode;
extern COLOR backgroundColor;

extern VECTOR3D lightPosition;
extern VECTOR3D lightVelocity;
extern float lightRadius;

extern GLuint decalTexture;
extern GLuint attenuation1DTexture;
extern GLuint attenuation2DTexture;
extern GLuint attenuation3DTexture;
extern GLuint gaussian1DTexture;
extern GLuint gaussian2DTexture;

extern GLuint vertexProgram;
extern GLUquadricObj* sphereQuadric;
extern GLuint sphereList;

extern IMAGE decalImage;
