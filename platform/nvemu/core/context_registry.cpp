#include "context_registry.h"

#include "active_modules.h"
#include "context_setup.h"
#include "display_list.h"
#include "hooks.h"
#include "host_changes.h"
#include "../host/host_table.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace nvemu {

namespace {

// The process-wide tables are never destroyed: other libraries' exit handlers and destructors
// (a toolkit destroying its context at exit) still call through the layer after static
// destruction has begun.
std::mutex& ContextsMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
// Contexts by GLX context. A destroyed context that is still current somewhere leaves this
// map and lives on until the last thread releases it, as GLX keeps it.
std::map<void*, std::unique_ptr<Context>>& Contexts() {
    static auto* contexts = new std::map<void*, std::unique_ptr<Context>>;
    return *contexts;
}
// What each GLX context's share group holds, from its creation on (under ContextsMutex).
struct ShareGroup {
    std::shared_ptr<ProgramObjects> programs;
    std::shared_ptr<ImageRecords> images;
};
std::map<void*, ShareGroup>& ShareGroups() {
    static auto* groups = new std::map<void*, ShareGroup>;
    return *groups;
}

ShareGroup NewShareGroup() {
    return {std::make_shared<ProgramObjects>(), std::make_shared<ImageRecords>()};
}

// Frees a context no thread has current. Its generated programs outlive it on the host while
// another context of its share group lives: the group deletes them at its next compilation.
void Release(Context* context) {
    std::vector<GLuint> names;
    auto note = [&names](const auto&, GLuint program) {
        if (program != 0)
            names.push_back(program);
    };
    context->fragmentProgram.cache.ForEach(note);
    context->vertexProgram.cache.ForEach(note);
    if (context->vertexProgram.cullProgram != 0)
        names.push_back(context->vertexProgram.cullProgram);
    ProgramObjects& group = *context->vertexProgram.objects;
    {
        std::lock_guard<std::mutex> lock(group.mutex);
        group.orphans.insert(group.orphans.end(), names.begin(), names.end());
    }
    delete context;
}

} // namespace

Context* CurrentContext() {
    return tCurrent;
}

void NoteCreatedContext(void* created, void* share) {
    if (created == nullptr)
        return;
    if (share != nullptr)
        ListsShareGroup(created, share);
    std::lock_guard<std::mutex> lock(ContextsMutex());
    ShareGroup& group = ShareGroups()[created];
    if (share == nullptr) {
        group = NewShareGroup();
        return;
    }
    ShareGroup& shared = ShareGroups()[share];
    if (!shared.programs)
        shared = NewShareGroup();
    group = shared;
}

void ShareListsFromNowOn(void* handle, void* share) {
    NoteCreatedContext(handle, share);
    std::lock_guard<std::mutex> lock(ContextsMutex());
    auto found = Contexts().find(handle);
    if (found != Contexts().end()) {
        const ShareGroup& group = ShareGroups()[handle];
        found->second->vertexProgram.objects = group.programs;
        found->second->textureShader.images.shared = group.images;
    }
}

void MadeCurrent(void* handle) {
    Context* previous = tCurrent;
    Context* next = nullptr;
    bool created = false;
    {
        std::lock_guard<std::mutex> lock(ContextsMutex());
        if (handle != nullptr) {
            std::unique_ptr<Context>& slot = Contexts()[handle];
            if (!slot) {
                slot.reset(new Context);
                slot->glxContext = handle;
                ShareGroup& group = ShareGroups()[handle];
                if (!group.programs)
                    group = {slot->vertexProgram.objects, slot->textureShader.images.shared};
                slot->vertexProgram.objects = group.programs;
                slot->textureShader.images.shared = group.images;
                created = true;
            }
            next = slot.get();
        }
        if (next != previous) {
            if (next != nullptr)
                ++next->core.currentCount;
            if (previous != nullptr && --previous->core.currentCount == 0 &&
                previous->core.destroyed)
                Release(previous);
        }
        tCurrent = next;
    }
    if (created)
        InitialiseContext(*next);
    if (next != nullptr && next != previous) {
        HostStateChanged(*next);
        hooks::InvalidateHost(*next);
    }
}

void ForgetContext(void* handle) {
    ListsContextDestroyed(handle);
    std::lock_guard<std::mutex> lock(ContextsMutex());
    ShareGroups().erase(handle);
    auto found = Contexts().find(handle);
    if (found == Contexts().end())
        return;
    Context* context = found->second.release();
    Contexts().erase(found);
    if (context->core.currentCount > 0)
        context->core.destroyed = true;
    else
        Release(context);
}

} // namespace nvemu
