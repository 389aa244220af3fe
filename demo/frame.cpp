#include "frame.h"

#include "application_state.h"
#include "attenuation_modes.h"
#include "fps_counter.h"
#include "interactor.h"
#include "window.h"

namespace {

const float bounceLimit = 0.9f;

const char* const modeNames[4] = {
    "Using Texture Attenuation",
    "Using Pass Through Attenuation",
    "Using 3D Texture Attenuation",
    "Using Gaussian Texture Attenuation",
};

// One coordinate of the light a step on; past the limit its velocity turns. The position is not
// clamped: it may lie one step beyond the limit before it turns back.
void Move(float& position, float& velocity) {
    position += velocity;
    if (position > bounceLimit || position < -bounceLimit)
        velocity = -velocity;
}

// A held key keeps its entry set, so the mode test keeps its set-up from running every frame.
void SwitchMode(int key, AttenuationMode mode, bool available, void (*setUp)()) {
    if (window.keys[key] && attenuationMode != mode && available) {
        attenuationMode = mode;
        setUp();
    }
}

bool UsesUnits1And2(AttenuationMode mode) {
    return mode == TEXTURE_ATTENUATION || mode == GAUSSIAN_TEXTURE_ATTENUATION;
}

void Switch(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// The textures and texture shader of the current mode, on for the cube and off after it.
void SwitchModeTextures(bool on) {
    Switch(GL_TEXTURE_2D, on);
    if (UsesUnits1And2(attenuationMode)) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        Switch(GL_TEXTURE_2D, on);
        glActiveTextureARB(GL_TEXTURE2_ARB);
        Switch(GL_TEXTURE_1D, on);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    } else if (attenuationMode == PASS_THROUGH_ATTENUATION) {
        Switch(GL_TEXTURE_SHADER_NV, on);
    } else if (attenuationMode == TEXTURE_3D_ATTENUATION) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        Switch(GL_TEXTURE_3D, on);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
}

// Maps a point p to 0.5 + 0.5 (p - light) / radius on each axis: the light's sphere of influence
// fills the texture cube with the light at its centre.
void LoadLightSpaceMapping() {
    float k = 1.0f / lightRadius;
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.5f);
    glScalef(0.5f, 0.5f, 0.5f);
    glScalef(k, k, k);
    glTranslatef(-lightPosition.x, -lightPosition.y, -lightPosition.z);
    glMatrixMode(GL_MODELVIEW);
}

} // namespace

void UpdateFrame() {
    window.UpdateMouse();
    camera.Update();

    Move(lightPosition.x, lightVelocity.x);
    Move(lightPosition.y, lightVelocity.y);
    Move(lightPosition.z, lightVelocity.z);

    SwitchMode('1', TEXTURE_ATTENUATION, true, SetUpTextureAttenuation);
    SwitchMode('2', PASS_THROUGH_ATTENUATION, NV_texture_shader_supported,
               SetUpPassThroughAttenuation);
    SwitchMode('3', TEXTURE_3D_ATTENUATION, EXT_texture3D_supported, SetUp3DTextureAttenuation);
    SwitchMode('4', GAUSSIAN_TEXTURE_ATTENUATION, true, SetUpGaussianTextureAttenuation);

    if (window.keys[VK_SPACE]) {
        ++currentColor;
        if (currentColor == 4)
            currentColor = 0;
        window.keys[VK_SPACE] = false;
    }
}

void RenderFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glLoadIdentity();
    camera.BuildViewMatrix();
    glLoadMatrixf(camera.viewMatrix.entries);

    SwitchModeTextures(true);
    glEnable(GL_VERTEX_PROGRAM_NV);
    glBindProgramNV(GL_VERTEX_PROGRAM_NV, vertexProgram);
    glColor4fv(&lightColors[currentColor].r);
    LoadLightSpaceMapping();
    glEnable(GL_REGISTER_COMBINERS_NV);

    glDrawArrays(GL_QUADS, 0, 24);

    // Everything after the cube is drawn with plain fixed-function state.
    SwitchModeTextures(false);
    glDisable(GL_VERTEX_PROGRAM_NV);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_REGISTER_COMBINERS_NV);

    glColor4fv(&lightColors[currentColor].r);
    glTranslatef(lightPosition.x, lightPosition.y, lightPosition.z);
    if (sphereList == 0) {
        sphereList = glGenLists(1);
        glNewList(sphereList, GL_COMPILE);
        gluSphere(sphereQuadric, 0.1, 24, 12);
        glEndList();
    }
    glCallList(sphereList);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    fpsCounter.Update();

    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    window.BeginTextMode();
    window.Print(0, 28, "FPS: %.2f", static_cast<double>(fpsCounter.fps));
    // Yellow with alpha 0, as it always was; blending is off, so the alpha does not show.
    glColor4f(1.0f, 1.0f, 0.0f, 0.0f);
    window.Print(0, 48, "%s", modeNames[attenuationMode]);
    window.EndTextMode();

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // Before the swap, so the file holds the whole frame with its text.
    if (window.keys[VK_F1]) {
        window.SaveScreenshot();
        window.keys[VK_F1] = false;
    }

    window.Swap();
    window.CheckGLError();

    if (window.keys[VK_ESCAPE])
        PostQuitMessage(0);
}
