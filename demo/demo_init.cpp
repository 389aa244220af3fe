/*
 * Opens the window, looks up the extensions, and then loads the decal and builds the textures that
 * the attenuation modes sample. It stops at the first failure that the modes cannot do without; 3D
 * textures and texture shaders are optional, and their modes stay unavailable when missing.
 */
#include "lifecycle.h"

#include "application_state.h"
#include "attenuation_textures.h"
#include "decal_texture.h"
#include "interactor.h"
#include "log.h"
#include "timer.h"
#include "window.h"

namespace {

void SetColor(COLOR& color, int red, int green, int blue) {
    color.r = static_cast<float>(red) / 255.0f;
    color.g = static_cast<float>(green) / 255.0f;
    color.b = static_cast<float>(blue) / 255.0f;
    color.a = 1.0f;
}

} // namespace

bool DemoInit() {
    if (!window.Init("Project Template", 640, 480, 32, 24, 8, 0))
        return false;

    // Extension string and entry points belong to the current GL context, so the window has to
    // come first.
    SetUpARB_multitexture();
    SetUpEXT_texture3D();
    SetUpEXT_texture_edge_clamp();
    SetUpNV_register_combiners();
    SetUpNV_texture_shader();
    SetUpNV_vertex_program();

    // Each missing one has already said "unsupported!".
    if (!EXT_texture_edge_clamp_supported || !ARB_multitexture_supported ||
        !NV_vertex_program_supported || !NV_register_combiners_supported)
        return false;

    GLint maxTextureUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &maxTextureUnits);
    // Unit 0 holds the decal; units 1 and 2 hold the two factors of the modes that split the
    // attenuation.
    if (maxTextureUnits < 3) {
        errorLog.Error("I require at least 3 texture units");
        return false;
    }

    SetColor(lightColors[0], 255, 255, 255);
    SetColor(lightColors[1], 47, 206, 240);
    SetColor(lightColors[2], 254, 48, 18);
    SetColor(lightColors[3], 83, 243, 29);

    // A missing or broken file is logged by the reader; the wall then has no contents.
    decalImage.Load("decal.tga");

    // Reads decalImage, so it has to follow the load.
    CreateDecalTexture();

    if (!CreateAttenuationTextures(&attenuation1DTexture, &attenuation2DTexture,
                                   &attenuation3DTexture, &gaussian1DTexture, &gaussian2DTexture))
        return false;

    camera.SetPositionAndLookAt(VECTOR3D(0.0f, 0.0f, 3.5f), VECTOR3D(0.0f, 0.0f, 0.0f));

    timer.Reset();
    return true;
}
