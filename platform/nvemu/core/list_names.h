#pragma once

// The list names a glCallLists call reaches: each id read as its type says, plus the list base.

#include <GL/gl.h>

#include <vector>

namespace nvemu {

// The name of the i-th id of glCallLists(n, type, lists) with list base `base`, into `name`.
// False for a type GL does not take and for a GL_FLOAT id that is not a whole number of the int
// range (hosts convert those differently).
bool CallListsName(GLuint base, GLenum type, const GLvoid* lists, GLsizei i, GLuint& name);

// All n of them, into `names`; false as above.
bool CallListsNames(GLuint base, GLsizei n, GLenum type, const GLvoid* lists,
                    std::vector<GLuint>& names);

} // namespace nvemu
