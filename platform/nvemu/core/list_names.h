#pragma once

// The list names a glCallLists call reaches: each id read as its type says, plus the list base.

#include <GL/gl.h>

#include <vector>

namespace nvemu {

// The name of the i-th id of glCallLists(n, type, lists) with list base `base`, into `name`: a
// GL_FLOAT id by its floor, as the host takes it. False for a type GL does not take and for a
// float beyond the int range.
bool CallListsName(GLuint base, GLenum type, const GLvoid* lists, GLsizei i, GLuint& name);

// Whether every one of the n GL_FLOAT ids is a whole number (hosts may round the others
// differently).
bool WholeFloatIds(GLsizei n, const GLvoid* lists);

// All n of them, into `names`; false as above.
bool CallListsNames(GLuint base, GLsizei n, GLenum type, const GLvoid* lists,
                    std::vector<GLuint>& names);

} // namespace nvemu
