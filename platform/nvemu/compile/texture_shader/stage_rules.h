#pragma once

// The texture shader rules, free of GL: the per-unit parameters on a state (each returns the
// error the call raises, GL_NO_ERROR when it took effect; a call that raises an error changes
// nothing), the operations' properties and the stages' consistency.

#include "settings.h"

namespace nvemu {

// The revisions of the extension whose operations are offered: 1 for GL_NV_texture_shader
// alone, 2 with GL_NV_texture_shader2 (the 3D operations), 3 with GL_NV_texture_shader3.
constexpr int kTextureShader1 = 1;
constexpr int kTextureShader2 = 2;
constexpr int kTextureShader3 = 3;

// How many values the texture shader parameter `pname` has: more than one only for those that
// glTexEnvfv/iv alone can set. 1 for any other value.
int TextureShaderValueCount(GLenum pname);

// glTexEnv*(GL_TEXTURE_SHADER_NV, pname, ...) on unit `activeUnit`. `vectorForm` is false for
// glTexEnvf/i, which cannot set the vector-valued parameters.
GLenum SetTextureShaderEnv(TextureShaderSettings& settings, int textureUnits, int activeUnit,
                           GLenum pname, const double* values, bool vectorForm,
                           int revision = kTextureShader1);

// glGetTexEnv*(GL_TEXTURE_SHADER_NV, pname, ...): fills up to four values and their count.
// `consistent` is the per-unit consistency (see ComputeConsistency).
GLenum GetTextureShaderEnv(const TextureShaderSettings& settings, int textureUnits, int activeUnit,
                           GLenum pname, const bool* consistent, double* values, int* count);

// True for the operations the layer carries out; the others always count as inconsistent.
bool IsEmulatedOperation(GLenum operation);

// The operations that compute a dot product of their coordinates with a previous result.
bool IsDotProductOperation(GLenum operation);

// The operations whose shader result is a colour: a later stage may read it, and the fetched
// value lies in [0, 1] (before the texture's own format says otherwise).
bool GivesRgbaResult(GLenum operation);

// The texture target an operation fetches from, GL_NONE for those that fetch nothing.
GLenum OperationTarget(GLenum operation);

// Per-unit stage consistency. `targetComplete[i]` tells whether unit i's texture object for
// OperationTarget(its operation) is complete; pass null to assume every one is.
// `shaderFormats[i]` is what that texture holds (see ShaderFormat); null: unsigned RGBA.
void ComputeConsistency(const TextureShaderSettings& settings, int textureUnits,
                        const bool* targetComplete, bool* consistent,
                        const GLenum* shaderFormats = nullptr);

// True for the offset texture operations (twelve with the third revision), for the four that
// scale, for the four that offset by a HILO result, and for the four that divide by q.
bool IsOffsetOperation(GLenum operation);
bool IsOffsetScaleOperation(GLenum operation);
bool IsHiloOffsetOperation(GLenum operation);
bool IsProjectiveOffsetOperation(GLenum operation);

// True for the operations that read their previous texture input's result.
bool UsesPreviousInput(GLenum operation);

} // namespace nvemu
