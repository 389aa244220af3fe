/*
 * Sets the GL state that stays fixed between frames, hands over the cube's arrays and loads the
 * vertex program. It relies on DemoInit having fetched the NV entry points and created the
 * textures that the first mode binds.
 */
#include "lifecycle.h"

#include "application_state.h"
#include "attenuation_modes.h"
#include "cube.h"
#include "vertex_program_loader.h"
#include "window.h"

bool GLInit() {
    // A height of 0 would divide by zero in the aspect ratio below.
    int h = window.height == 0 ? 1 : window.height;
    glViewport(0, 0, window.width, h);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(window.width) / static_cast<double>(h), 1.0, 100.0);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glShadeModel(GL_SMOOTH);
    glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Culling with the default winding shows only the cube's inner sides.
    glEnable(GL_CULL_FACE);

    sphereQuadric = gluNewQuadric();

    glVertexPointer(3, GL_FLOAT, 0, cubeVertices);
    glTexCoordPointer(2, GL_FLOAT, 0, cubeTexCoords);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    glGenProgramsNV(1, &vertexProgram);
    glBindProgramNV(GL_VERTEX_PROGRAM_NV, vertexProgram);
    // A missing or rejected program is reported by the loader; the run goes on without it.
    LoadNV_vertex_program("vertex program.txt", vertexProgram);
    // Registers c0 to c3 follow the modelview-projection matrix and c4 to c7 the texture matrix of
    // unit 0, which the frame loads with the light-space mapping.
    glTrackMatrixNV(GL_VERTEX_PROGRAM_NV, 0, GL_MODELVIEW_PROJECTION_NV, GL_IDENTITY_NV);
    glTrackMatrixNV(GL_VERTEX_PROGRAM_NV, 4, GL_TEXTURE0_ARB, GL_IDENTITY_NV);

    // Matches the initial attenuationMode; SwitchMode skips the set-up of a mode that is already
    // current.
    SetUpTextureAttenuation();
    return true;
}
