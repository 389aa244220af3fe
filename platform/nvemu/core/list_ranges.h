#pragma once

// The display-list ranges glGenLists handed out, as a host's bitmap-text batch path sees them,
// and the re-expression of glCallLists ids relative to the first list of one range.
//
// Mesa 11.2 to 22.2 draw a whole glCallLists string as one batch only when the list base is the
// first list of a range of more than 16 that glGenLists returned, the ids are GL_UNSIGNED_BYTE
// and each falls inside that range. Programs that set the base below their font (codes rather
// than glyph indices) miss it; calling the same lists relative to the range's first list takes
// it. Mesa 22.3 and later have no such path and draw every glyph on its own either way.

#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace nvemu {

// Such a host keys its batch path on ranges longer than this.
constexpr GLsizei kFastPathMinimumRange = 17;

struct ListRange {
    GLuint first = 0;
    GLsizei count = 0;
    // Set once a call was re-expressed onto the range: the host may have built its glyph cache
    // from the lists, so a later redefinition retires the range.
    bool used = false;
    // Per list: its definition holds a call that reads or sets the list base (glCallList(s),
    // glListBase, glPushAttrib/glPopAttrib), which a re-expressed call would change.
    std::vector<std::uint8_t> readsBase;
};

struct ListRebaseState {
    bool enabled = true;
    // Non-overlapping, in the order glGenLists returned them; only ranges the host keys on.
    std::vector<ListRange> ranges;
    // The list being defined (0 when none) and whether its definition so far reads the base.
    GLuint defining = 0;
    bool definingReadsBase = false;
    // Guards against re-entry from a call the layer itself makes.
    bool busy = false;
};

// Bookkeeping for glGenLists(count) returning `first`, glDeleteLists(first, count) and a list
// definition ending with what it held.
void AddListRange(ListRebaseState& state, GLuint first, GLsizei count);
void DeleteListRange(ListRebaseState& state, GLuint first, GLsizei count);
void ListDefined(ListRebaseState& state, GLuint list, bool readsBase);

// The range that holds every one of the `n` ids (of `type`, offset by `base`) with each id's
// index in the range below 256, none of them a list that reads the base; null when there is
// none (including types that cannot be read without ambiguity, and n <= 0).
ListRange* RangeForCall(ListRebaseState& state, GLuint base, GLsizei n, GLenum type,
                        const GLvoid* lists);

// Ids `from` to `from + count - 1` of the call, as indices into `range` (which RangeForCall
// returned for it).
void RebaseIds(const ListRange& range, GLuint base, GLenum type, const GLvoid* lists, GLsizei from,
               GLsizei count, GLubyte* out);

} // namespace nvemu
