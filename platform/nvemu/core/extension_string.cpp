/*
 * Builds the extension list the application sees and answers the string queries from it. Both
 * queries go through EnsureExtensions, which on first use reads the host's string and has
 * ComposeExtensions store the joined text and the separate tokens in the context. Later queries
 * reuse them, so the active flags and the hidden names must be settled before the first one.
 */
#include "extension_string.h"

#include "companions.h"
#include "context_registry.h"
#include "hooks.h"
#include "module_list.h"
#include "../host/host_table.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace nvemu {

namespace {

// GL strings stay valid for the whole process: each distinct one is kept once, for ever.
const char* Intern(const std::string& text) {
    static std::mutex* mutex = new std::mutex;
    static auto* strings = new std::set<std::string>;
    std::lock_guard<std::mutex> lock(*mutex);
    // Elements of a std::set do not move when others are inserted, so the pointer stays good, and
    // equal texts get the same pointer.
    return strings->insert(text).first->c_str();
}

} // namespace

bool HasToken(const char* list, const char* token) {
    if (list == nullptr)
        return false;
    std::size_t n = std::strlen(token);
    // A hit counts only as a whole token: looking for "GL_NV_fog" in "GL_NV_fog_distance
    // GL_NV_fog", the first hit fails because '_' follows it, and the second is accepted.
    for (const char* p = list; (p = std::strstr(p, token)) != nullptr; p += n) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[n] == ' ' || p[n] == '\0';
        if (startOk && endOk)
            return true;
    }
    return false;
}

namespace hooks {

namespace {

// The host's tokens less the hidden ones, then the emulated extensions: built once per context.
void ComposeExtensions(Context& context, const char* host) {
    CoreState& core = context.core;
    std::string extensions;
    core.extensionList.clear();
    auto add = [&core, &extensions](const char* token, std::size_t n) {
        if (!extensions.empty())
            extensions += ' ';
        extensions.append(token, n);
        core.extensionList.push_back(Intern(std::string(token, n)));
    };
    for (const char* p = host; *p;) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        if (end != p && !NamedIn(core.settings.hidden, std::string_view(p, end - p)))
            add(p, static_cast<std::size_t>(end - p));
        p = end;
    }
    // A module without an extension name can be active, yet adds nothing to the list.
    for (int i = 0; i < kModuleCount; ++i)
        if (core.active[i] && kModules[i]->extension != nullptr)
            add(kModules[i]->extension, std::strlen(kModules[i]->extension));
    for (int i = 0; i < kCompanionSlots; ++i)
        if (core.companionActive[i])
            add(kCompanions[i].extension, std::strlen(kCompanions[i].extension));
    core.extensions = Intern(extensions);
    core.extensionsComposed = true;
}

} // namespace

// The extension list is the layer's only in compatibility contexts; elsewhere the host answers.
bool EnsureExtensions(Context& context) {
    if (!context.core.compatibility)
        return false;
    if (!context.core.extensionsComposed) {
        const GLubyte* host = NVEMU_HOST(glGetString)(GL_EXTENSIONS);
        // Nothing is marked as composed here, so the next query tries the host again.
        if (host == nullptr)
            return false;
        ComposeExtensions(context, reinterpret_cast<const char*>(host));
    }
    return true;
}

const GLubyte* glGetString(GLenum name) {
    Context* context = tCurrent;
    // Inside Begin/End the query goes to the host, where it is an error to report.
    if (context == nullptr || name != GL_EXTENSIONS || context->core.inBeginEnd ||
        !EnsureExtensions(*context))
        return NVEMU_HOST(glGetString)(name);
    return reinterpret_cast<const GLubyte*>(context->core.extensions);
}

const GLubyte* glGetStringi(GLenum name, GLuint index) {
    Context* context = tCurrent;
    if (context != nullptr && name == GL_EXTENSIONS && !context->core.inBeginEnd &&
        EnsureExtensions(*context)) {
        // The index counts the layer's list, whose length differs from the host's, so the range
        // check and its error are the layer's too.
        if (index < context->core.extensionList.size())
            return reinterpret_cast<const GLubyte*>(context->core.extensionList[index]);
        SetError(GL_INVALID_VALUE);
        return nullptr;
    }
    return NVEMU_HOST(glGetStringi)(name, index);
}

} // namespace hooks

} // namespace nvemu
