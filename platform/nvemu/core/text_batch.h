#pragma once

// A glCallLists string of glyph lists (glyph_lists.h) drawn as one batch: the glyphs composed
// into one glBitmap (compile/text/string_bitmap.h), compiled once into a list of the layer's
// own and called in place of the string's lists, so that the host draws the string's fragments
// in one draw, on its own bitmap path, with every per-fragment operation as the lists get it.
// Declined, the lists are called as before, wherever the batch could differ from them.
// NVEMU_NO_TEXT_BATCH=1 turns it off.

#include <GL/gl.h>

namespace nvemu {

struct Context;

// True when the call was drawn as a batch (or, the raster position being invalid, needs no
// drawing); false leaves it to the caller, untouched.
bool TryBatchedCallLists(Context& context, GLsizei n, GLenum type, const GLvoid* lists);

// The application deleted or redefined lists: drops composed strings whose own list was one.
void TextBatchListsReplaced(Context& context, GLuint first, GLsizei count);

// The calling thread's current context is about to stop being current (`next` takes its place,
// or none) or to be destroyed: the strings' lists are deleted while it still is. The host
// (Mesa 22.3) crashed destroying the last context of a share group when a list holding a bitmap
// had outlived the context that compiled it (seen under the address sanitizer); the program's
// own lists are the program's concern, the layer's own must not be the ones that do.
void TextBatchLeavingContext(const void* next);

// Strings drawn as a batch so far, all contexts (nvemu_stats("batched strings")).
unsigned long BatchedStrings();

} // namespace nvemu
