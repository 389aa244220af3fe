/*
 * Keeps the table of generated list ranges and decides whether a glCallLists call fits inside one
 * of them. Generation adds a range, deletion removes it, and the end of a list definition updates
 * its flag or retires the range. RangeForCall then checks a call against that table, and RebaseIds
 * converts the ids it accepted, so it must come first with the same arguments.
 */
#include "list_ranges.h"

#include "list_names.h"

#include <algorithm>

namespace nvemu {

namespace {

// ListAt ignores CallListsName's result, which is sound only because the integer types accepted
// here cannot fail.
bool Readable(GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_UNSIGNED_INT:
    case GL_INT:
        return true;
    default:
        return false;
    }
}

// The list the host calls for element i (of a type Readable accepts).
GLuint ListAt(GLuint base, GLenum type, const GLvoid* lists, GLsizei i) {
    GLuint name = 0;
    CallListsName(base, type, lists, i, name);
    return name;
}

bool Overlaps(const ListRange& range, GLuint first, GLsizei count) {
    return first < range.first + static_cast<GLuint>(range.count) &&
           range.first < first + static_cast<GLuint>(count);
}

} // namespace

void AddListRange(ListRebaseState& state, GLuint first, GLsizei count) {
    if (first == 0 || count < kFastPathMinimumRange)
        return;
    // Drops stale records of the same names first, which keeps the ranges from overlapping.
    DeleteListRange(state, first, count);
    ListRange range;
    range.first = first;
    range.count = count;
    range.readsBase.assign(static_cast<std::size_t>(count), 0);
    state.ranges.push_back(std::move(range));
}

// A range partly deleted is retired whole: the host's glyph cache for it may outlive the lists.
void DeleteListRange(ListRebaseState& state, GLuint first, GLsizei count) {
    if (count <= 0)
        return;
    state.ranges.erase(
        std::remove_if(state.ranges.begin(), state.ranges.end(),
                       [&](const ListRange& range) { return Overlaps(range, first, count); }),
        state.ranges.end());
}

void ListDefined(ListRebaseState& state, GLuint list, bool readsBase) {
    for (auto it = state.ranges.begin(); it != state.ranges.end(); ++it) {
        if (!Overlaps(*it, list, 1))
            continue;
        // Erasing invalidates the iterator, so the loop must not go on; the return below also
        // suffices because at most one range holds the list.
        if (it->used)
            state.ranges.erase(it);
        else
            it->readsBase[list - it->first] = readsBase ? 1 : 0;
        return;
    }
}

// The pointer returned points into state.ranges and holds only until a range is added or erased.
ListRange* RangeForCall(ListRebaseState& state, GLuint base, GLsizei n, GLenum type,
                        const GLvoid* lists) {
    if (n <= 0 || lists == nullptr || !Readable(type))
        return nullptr;
    const GLuint list = ListAt(base, type, lists, 0);
    ListRange* found = nullptr;
    for (ListRange& range : state.ranges)
        if (Overlaps(range, list, 1))
            found = &range;
    if (found == nullptr)
        return nullptr;
    // The indices are later sent as single bytes, so 255 is the highest usable one even in a
    // longer range.
    const GLuint limit = std::min<GLuint>(static_cast<GLuint>(found->count), 256);
    for (GLsizei i = 0; i < n; ++i) {
        // The subtraction is unsigned, so a list before the range wraps to a huge index and fails
        // the same test. With first 100, count 96 and base 68, id 65 gives index 33, while id 20
        // gives list 88 and is refused.
        const GLuint index = ListAt(base, type, lists, i) - found->first;
        if (index >= limit || found->readsBase[index])
            return nullptr;
    }
    return found;
}

void RebaseIds(const ListRange& range, GLuint base, GLenum type, const GLvoid* lists, GLsizei from,
               GLsizei count, GLubyte* out) {
    for (GLsizei i = 0; i < count; ++i)
        out[i] = static_cast<GLubyte>(ListAt(base, type, lists, from + i) - range.first);
}

} // namespace nvemu
