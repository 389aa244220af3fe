/*
 * Computes falloff tables on the CPU and uploads them as intensity textures, 32 texels along each
 * axis. CreateAttenuationTextures fills a 1D profile and combines it with itself: the quadratic
 * one by adding, for the 2D plane and the inverted volume, the Gaussian one by multiplying. Both
 * families share the same two buffers, so the quadratic textures must be uploaded before the
 * Gaussian profile overwrites their source.
 */
#include "attenuation_textures.h"

#include <cmath>
#include <new>

#include "log.h"

namespace {

// Texels per axis; the 15.5 in ProfileCoordinate and the 32 in the profile signatures depend on
// it.
const int size = 32;

// Texel i stands for x = (i - 15.5) / 15.5, so the end texels are one radius away.
float ProfileCoordinate(int i) {
    return (static_cast<float>(i) - 15.5f) / 15.5f;
}

// With one level uploaded, GL's default mipmap filter for minifying would leave the texture
// incomplete. Edge clamping keeps points beyond the radius on the end texel instead of blending in
// the border colour.
void SetFilterAndClamp(GLenum target, int axes) {
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    if (axes > 1)
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (axes > 2)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

void Upload1D(GLuint* name, const unsigned char* profile) {
    glGenTextures(1, name);
    glBindTexture(GL_TEXTURE_1D, *name);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_INTENSITY8, size, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, profile);
    SetFilterAndClamp(GL_TEXTURE_1D, 1);
}

void Upload2D(GLuint* name, const unsigned char* plane) {
    glGenTextures(1, name);
    glBindTexture(GL_TEXTURE_2D, *name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_INTENSITY8, size, size, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 plane);
    SetFilterAndClamp(GL_TEXTURE_2D, 2);
}

int Min255(int value) {
    return value < 255 ? value : 255;
}

// Frees what the caller holds so far, null included, and returns false, so that a failed
// allocation ends in one statement; textures already uploaded stay.
bool OutOfSpace(unsigned char* profile, unsigned char* plane) {
    delete[] profile;
    delete[] plane;
    errorLog.Error("Unable to create space to hold attenuation texture data");
    return false;
}

} // namespace

void FillQuadraticProfile(unsigned char profile[32]) {
    for (int i = 0; i < size; ++i) {
        float x = ProfileCoordinate(i);
        // The cast truncates: texel 0 gives 255, texel 24 has x = 0.548 and gives 76.
        profile[i] = static_cast<unsigned char>(255.0f * (x * x));
    }
}

void FillGaussianProfile(unsigned char profile[32]) {
    for (int i = 0; i < size; ++i) {
        float x = ProfileCoordinate(i);
        profile[i] = static_cast<unsigned char>(255.0f * std::exp(-2.5f * (x * x)));
    }
    // Zero at both ends, so that everything clamped to the edge gets no light.
    profile[0] = 0;
    // Without this the end texels would hold 20, from 255 * exp(-2.5) = 20.9.
    profile[size - 1] = 0;
}

bool CreateAttenuationTextures(GLuint* attenuation1D, GLuint* attenuation2D, GLuint* attenuation3D,
                               GLuint* gaussian1D, GLuint* gaussian2D) {
    unsigned char* profile = new (std::nothrow) unsigned char[size];
    if (!profile)
        return OutOfSpace(nullptr, nullptr);
    FillQuadraticProfile(profile);
    Upload1D(attenuation1D, profile);

    unsigned char* plane = new (std::nothrow) unsigned char[size * size];
    if (!plane)
        return OutOfSpace(profile, nullptr);
    // At s = t = 28 the sum is 165 + 165 = 330, which would wrap to 74 in a byte and light a point
    // beyond the radius; the cap makes it 255.
    for (int t = 0; t < size; ++t)
        for (int s = 0; s < size; ++s)
            plane[t * size + s] = static_cast<unsigned char>(Min255(profile[t] + profile[s]));
    Upload2D(attenuation2D, plane);

    if (EXT_texture3D_supported) {
        unsigned char* volume = new (std::nothrow) unsigned char[size * size * size];
        if (!volume)
            return OutOfSpace(profile, plane);
        // Clamp the sum first, then invert: bright at the centre, 0 from one radius on.
        for (int r = 0; r < size; ++r)
            for (int t = 0; t < size; ++t)
                for (int s = 0; s < size; ++s)
                    volume[(r * size + t) * size + s] = static_cast<unsigned char>(
                        255 - Min255(profile[r] + profile[t] + profile[s]));
        glGenTextures(1, attenuation3D);
        glBindTexture(GL_TEXTURE_3D, *attenuation3D);
        glTexImage3DEXT(GL_TEXTURE_3D, 0, GL_INTENSITY8, size, size, size, 0, GL_LUMINANCE,
                        GL_UNSIGNED_BYTE, volume);
        SetFilterAndClamp(GL_TEXTURE_3D, 3);
        delete[] volume;
    }

    FillGaussianProfile(profile);
    Upload1D(gaussian1D, profile);

    // (G[t] / 255) * (G[s] / 255) * 255 truncated is exactly the integer quotient below.
    for (int t = 0; t < size; ++t)
        for (int s = 0; s < size; ++s)
            plane[t * size + s] = static_cast<unsigned char>(profile[t] * profile[s] / 255);
    Upload2D(gaussian2D, plane);

    delete[] profile;
    delete[] plane;
    return true;
}
