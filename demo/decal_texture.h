#pragma once

// Uploads decalImage as the wall texture into a new texture name, decalTexture, bound to
// GL_TEXTURE_2D on the active unit. An empty image gives a texture without contents.
void CreateDecalTexture();
