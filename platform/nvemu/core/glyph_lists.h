#pragma once

// The glyphs of display lists that hold one glBitmap and nothing else the layer sees, learnt
// where the lists are made (glNewList, glBitmap and glEndList reach the layer), never guessed
// from a list's name. Kept per share group, as the lists themselves are.
//
// The layer sees only the calls it intercepts: a list that also holds a call it does not (a
// glColor, say) compiled beside its glBitmap counts as a glyph all the same.

#include "../compile/text/glyph.h"

#include <GL/gl.h>

#include <memory>
#include <vector>

namespace nvemu {

struct Context;
struct GlyphStore;

// glNewList and glEndList (after the host's), each glBitmap compiled into the list, and any
// other command of the layer's compiled into it.
void GlyphDefinitionBegins(Context& context, GLuint list);
void GlyphBitmapCompiled(Context& context, GLsizei width, GLsizei height, GLfloat xorig,
                         GLfloat yorig, GLfloat xmove, GLfloat ymove, const GLubyte* bitmap);
void GlyphCommandCompiled(Context* context);
void GlyphDefinitionEnds(Context& context);
void GlyphListsDeleted(Context& context, GLuint first, GLsizei count);

// The store of the context's share group (made on first use), and the share group's bookkeeping.
std::shared_ptr<GlyphStore> GlyphStoreOf(const void* glxContext);
void GlyphStoresShared(const void* created, const void* shareWith);
void GlyphStoreContextDestroyed(const void* glxContext);

// Whether any context has learnt a glyph: glCallLists asks nothing more while none has.
bool AnyGlyphs();

// The glyphs of the `count` lists, into `glyphs`; false unless every list is a glyph.
bool FindGlyphs(GlyphStore& store, const GLuint* lists, std::size_t count,
                std::vector<GlyphRef>& glyphs);

} // namespace nvemu
