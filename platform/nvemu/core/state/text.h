#pragma once

// The per-context state of bitmap text: the glyph of the list being defined (glyph_lists.h)
// and the strings drawn as one batch (text_batch.h).

#include "../../compile/text/glyph.h"
#include "../../compile/text/string_bitmap.h"

#include <GL/gl.h>

#include <memory>
#include <vector>

namespace nvemu {

struct GlyphStore;

// The list being defined in a context, as far as its glyph goes.
struct GlyphDefinition {
    GLuint list = 0;
    int bitmaps = 0;
    // A command other than glBitmap went into the list, or a bitmap the layer cannot read.
    bool other = false;
    std::shared_ptr<Glyph> glyph;
};

// A composed string, compiled into `list`.
struct CachedString {
    std::vector<GlyphRef> glyphs;
    GLuint list = 0;
    StringBitmap layout; // without its layers, which the list holds
    unsigned long lastUse = 0;
};

struct TextBatchState {
    bool enabled = true;
    // What the host offers, asked once.
    bool hostKnown = false;
    int version = 0; // major * 10 + minor
    bool indexedEnables = false, fragmentProgram = false, atiFragmentShader = false,
         shaders = false, rectangles = false;
    int textureUnits = 0;
    GLint maxSize = 0;
    // The glyphs of the context's share group.
    std::shared_ptr<GlyphStore> store;
    // The call's lists and glyphs, and the last composition: kept for their buffers.
    std::vector<GLuint> names;
    std::vector<GlyphRef> glyphs;
    StringBitmap composed;
    std::vector<std::uint8_t> coverage;
    std::vector<CachedString> strings;
    unsigned long clock = 0;
};

} // namespace nvemu
