#pragma once

// The list names a glCallLists call reaches: each id read as its type says, plus the list base.

#include <GL/gl.h>

#include <vector>

namespace nvemu {

// The names glCallLists(n, type, lists) calls with list base `base`, into `names`. False for a
// type GL does not take and for a GL_FLOAT id that is not a whole number of the int range
// (hosts convert those differently).
bool CallListsNames(GLuint base, GLsizei n, GLenum type, const GLvoid* lists,
                    std::vector<GLuint>& names);

} // namespace nvemu
