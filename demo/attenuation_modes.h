#pragma once

// The four ways of turning a light-space position into a falloff factor. Each set-up binds the
// textures of units 0 to 2 and programs the combiners (and, for pass-through, the texture shader);
// it enables nothing: the frame does that around the cube. Unit 0 is active before and after.
void SetUpTextureAttenuation();
void SetUpPassThroughAttenuation();
void SetUp3DTextureAttenuation();
void SetUpGaussianTextureAttenuation();
