#pragma once

// glCallLists on a host's bitmap-text batch path: the same lists, in the same order, called
// relative to the first list of the glGenLists range that holds them (see list_ranges.h), and
// the list bookkeeping that decides when that is exact. NVEMU_NO_LIST_REBASE=1 turns it off.

#include "context.h"

namespace nvemu {

// True when the call was made (re-expressed); false leaves it to the caller, untouched.
bool TryRebasedCallLists(Context& context, GLsizei n, GLenum type, const GLvoid* lists);

// Calls re-expressed so far, all contexts (nvemu_stats("rebased calls")).
unsigned long RebasedCalls();

// The list hooks' part: after glGenLists/glDeleteLists, around glNewList/glEndList, and for
// each call made while a list is defined that reads or sets the list base.
void ListsGenerated(Context* context, GLuint first, GLsizei count);
void ListsDeleted(Context* context, GLuint first, GLsizei count);
void ListDefinitionBegins(Context* context, GLuint list);
void ListDefinitionEnds(Context* context);
void ListBaseUsedInDefinition(Context* context);

} // namespace nvemu
