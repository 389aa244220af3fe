#pragma once

// The layer's own part of display lists. The host compiles everything it can; a command of the
// layer's (an NV entry point, or a hook whose state the layer keeps: enables, texture
// environments, attribute pushes, a call of a list holding such commands) is taken out of the
// host's list and kept in the layer's record of that list, between two host lists: the list's
// host list up to the command, and a host list of the layer's own from the command on. Calling
// the list runs the host lists and the commands in order, and validates before each host list,
// so every draw inside sees the state of its own place in the list.

#include "context.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <functional>

namespace nvemu {

// True while a list is being compiled in the context (and the layer has modules there).
inline bool ListCompiling(const Context* context) {
    return context != nullptr && context->core.listMode != 0 && !context->core.inBeginEnd;
}

// Takes `command` into the list being compiled: it runs again each time the list is called,
// and now as well for GL_COMPILE_AND_EXECUTE. False (nothing taken) when no list is being
// compiled or the layer has nothing active in the context; the caller then runs it as usual.
bool TakeIntoList(Context& context, std::function<void()> command);

// glNewList/glEndList, after the host's: start and finish the layer's record of the list.
void ListBegun(Context& context, GLuint list, GLenum mode);
void ListEnded(Context& context);
// The compilation over for the whole layer: the record above and what else noted the list's
// definition (core/list_calls.cpp).
void ListCompilationEnded(Context& context);

// A draw (or a call of a host list, which may draw) compiled into the list: the host part it
// is in is validated when the list runs.
void ListDrawCompiled(Context& context);

// Around the layer's own host calls at a draw in a GL_COMPILE_AND_EXECUTE list: the host's
// list is closed (they run, and are not compiled) and a new part opened for the draw. False
// when nothing was suspended (the calls then go into the host's list).
bool SuspendHostList(Context& context);
void ResumeHostList(Context& context);

// glCallList/glCallLists while a list is compiled: true when the call was taken into it (a
// called list holds layer commands, so the host cannot run it alone).
bool TakeListCallIntoList(Context& context, GLuint list);
bool TakeListCallsIntoList(Context& context, GLsizei n, GLenum type, const GLvoid* lists);

// glCallList/glCallLists outside compilation, also between Begin and End (the commands then
// fail there as the host's would): true when the layer ran the call itself (some list called
// holds layer commands); false leaves the call to the host as before.
bool CallRecordedList(Context& context, GLuint list);
bool CallRecordedLists(Context& context, GLsizei n, GLenum type, const GLvoid* lists);

// Whether any of the lists glCallLists(n, type, lists) would call holds a layer command: a fast
// path that replays lists on the host alone must decline those. Cheap when no list does.
bool ListsHoldLayerRecords(Context& context, GLsizei n, GLenum type, const GLvoid* lists);

// At glBegin, before the host's: lists holding layer commands may be called until the End,
// when the list base cannot be asked for; it is noted now (only while such lists exist).
void NoteListBaseAtBegin(Context& context);

// The same for the lists first .. first + count - 1.
bool RangeHoldsLayerRecords(Context& context, GLuint first, GLsizei count);

// The list being compiled once the layer has split it: the host list of its name is then its
// first part, done already, which a delete of the name must keep (the definition being made
// replaces the old one, as the host's own would). 0 otherwise.
GLuint SplitListBeingCompiled(Context& context);
// glDeleteLists, before the host's: drops the records and the layer's host lists.
void ListRecordsDeleted(Context& context, GLuint list, GLsizei range);

// Lists are shared by the contexts of one share group: records follow the host's lists.
void ListsShareGroup(const void* created, const void* shareWith);
void ListsContextDestroyed(const void* glxContext);

} // namespace nvemu
