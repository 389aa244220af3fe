/*
 * Defines the demo's shared globals with their starting values; the texture, program and display
 * list names stay 0 until start-up or the first frame creates them.
 */
#include "application_state.h"

COLOR lightColors[4];
int currentColor = 0;
AttenuationMode attenuationMode = TEXTURE_ATTENUATION;
COLOR backgroundColor;

VECTOR3D lightPosition(0.0f, 0.0f, 0.0f);
VECTOR3D lightVelocity(0.006f, 0.008f, 0.003f);
float lightRadius = 1.3f;

GLuint decalTexture = 0;
GLuint attenuation1DTexture = 0;
GLuint attenuation2DTexture = 0;
GLuint attenuation3DTexture = 0;
GLuint gaussian1DTexture = 0;
GLuint gaussian2DTexture = 0;

GLuint vertexProgram = 0;
GLUquadricObj* sphereQuadric = nullptr;
GLuint sphereList = 0;

IMAGE decalImage;
