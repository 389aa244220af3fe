/*
 * Compiles the layer's generated programs on the host and keeps their names apart from the
 * application's. An accepted name enters the group's layerPrograms and leaves it before the host
 * deletes the program; DeleteApplicationPrograms filters against that set. The group's mutex
 * guards the set and the orphans, and is released before any host call.
 */
#include "host_program.h"

#include "program_cache.h"
#include "rejection_log.h"
#include "../host/host_table.h"

#include <atomic>

namespace nvemu {

namespace {

std::atomic<unsigned long> gCompilations{0};
std::atomic<unsigned long> gRejections{0};

} // namespace

void CountCompilation() {
    ++gCompilations;
}

unsigned long CompilationsCounted() {
    return gCompilations.load();
}

unsigned long RejectionsCounted() {
    return gRejections.load();
}

GLuint CompileHostProgram(ProgramObjects& group, GLenum target, const std::string& text) {
    std::vector<GLuint> orphans;
    {
        // Swapping empties the queue under the lock, so no other thread deletes the same names.
        // They leave layerPrograms first, since the host may hand out a deleted name again, this
        // time to the application.
        std::lock_guard<std::mutex> lock(group.mutex);
        orphans.swap(group.orphans);
        for (GLuint orphan : orphans)
            group.layerPrograms.erase(orphan);
    }
    if (!orphans.empty())
        NVEMU_HOST(glDeleteProgramsARB)(static_cast<GLsizei>(orphans.size()), orphans.data());
    GLuint name = 0;
    NVEMU_HOST(glGenProgramsARB)(1, &name);
    NVEMU_HOST(glBindProgramARB)(target, name);
    const GLsizei length = static_cast<GLsizei>(text.size());
    NVEMU_HOST(glProgramStringARB)(target, GL_PROGRAM_FORMAT_ASCII_ARB, length, text.data());
    CountCompilation();
    // The host sets -1 for a program it accepted, so the starting value also lets a query that
    // writes nothing count as success.
    GLint position = -1;
    NVEMU_HOST(glGetIntegerv)(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position == -1) {
        std::lock_guard<std::mutex> lock(group.mutex);
        group.layerPrograms.insert(name);
        return name;
    }
    ++gRejections;
    // Kept for the whole process: other libraries' exit handlers may still draw.
    static RejectionLog* rejections = new RejectionLog;
    const GLubyte* message = NVEMU_HOST(glGetString)(GL_PROGRAM_ERROR_STRING_ARB);
    const std::string report =
        rejections->Report(target == GL_VERTEX_PROGRAM_ARB ? "vertex" : "fragment", position,
                           reinterpret_cast<const char*>(message), text);
    if (!report.empty())
        LayerMessage(report);
    // Takes the error glProgramStringARB raised for the refused text straight from the host; an
    // error the layer holds for the application stays pending.
    NVEMU_HOST(glGetError)();
    NVEMU_HOST(glDeleteProgramsARB)(1, &name);
    return 0;
}

void DeleteHostProgram(ProgramObjects& group, GLuint name) {
    {
        std::lock_guard<std::mutex> lock(group.mutex);
        group.layerPrograms.erase(name);
    }
    NVEMU_HOST(glDeleteProgramsARB)(1, &name);
}

void DeleteApplicationPrograms(ProgramObjects* group, GLsizei n, const GLuint* names) {
    // Passed on unchanged, so that the host reports a negative count itself.
    if (group == nullptr || n <= 0 || names == nullptr) {
        NVEMU_HOST(glDeleteProgramsARB)(n, names);
        return;
    }
    std::vector<GLuint> theirs;
    {
        std::lock_guard<std::mutex> lock(group->mutex);
        if (group->layerPrograms.empty()) {
            theirs.assign(names, names + n);
        } else {
            // With 7 in layerPrograms, the names {3, 7, 9} reach the host as {3, 9}.
            for (GLsizei i = 0; i < n; ++i)
                if (group->layerPrograms.count(names[i]) == 0)
                    theirs.push_back(names[i]);
        }
    }
    if (!theirs.empty())
        NVEMU_HOST(glDeleteProgramsARB)(static_cast<GLsizei>(theirs.size()), theirs.data());
}

} // namespace nvemu
