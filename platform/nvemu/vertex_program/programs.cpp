// Program objects: their share group, binding, loading and the NV calls that name them.

#include "emulation.h"

#include "../core/companions.h"

#include <cstring>
#include <string>

namespace nvemu {

namespace {

// Serial numbers of loaded programs, unique across contexts so that keys never collide.
std::uint32_t NextSerial() {
    static std::uint32_t serial = 0;
    return __atomic_add_fetch(&serial, 1, __ATOMIC_RELAXED);
}

} // namespace

// The program object `id` of the context's share group, or null.
ProgramPointer FindProgram(VertexProgramState& s, GLuint id) {
    std::lock_guard<std::mutex> lock(s.objects->mutex);
    auto found = s.objects->programs.find(id);
    return found == s.objects->programs.end() ? nullptr : found->second;
}

bool Named(VertexProgramState& s, const std::unordered_set<GLuint> ProgramObjects::*set,
           GLuint id) {
    std::lock_guard<std::mutex> lock(s.objects->mutex);
    return ((*s.objects).*set).count(id) != 0;
}

// Looks the bound name up again when it or the share group's programs changed.
void LookUpBound(VertexProgramState& s) {
    std::uint32_t generation = s.objects->generation.load(std::memory_order_acquire);
    if (s.lookedUp == s.bound && s.lookedUpGeneration == generation)
        return;
    ProgramPointer object = FindProgram(s, s.bound);
    s.lookedUpNv = object != nullptr && object->target == GL_VERTEX_PROGRAM_NV ? object : nullptr;
    s.lookedUpArb = Named(s, &ProgramObjects::arbVertex, s.bound);
    s.lookedUp = s.bound;
    s.lookedUpGeneration = generation;
}

// True when the bound program is an ARB vertex program of the application's.
bool BoundArbProgram(VertexProgramState& s) {
    LookUpBound(s);
    return s.lookedUpArb;
}

void Changed(ProgramObjects& objects) {
    objects.generation.fetch_add(1, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// The NV entry points

namespace {

// Binds `id` for the application on the host as well (which makes the name a program object of
// the host's name space too). Inside a list being compiled the host would record the bind
// instead: it then follows at the next draw.
void BindOnHost(Context& context, GLuint id) {
    VertexProgramState& s = S(context);
    if (context.core.listMode == GL_COMPILE) {
        s.bindingOverridden = true;
        return;
    }
    NVEMU_HOST(glBindProgramARB)(GL_VERTEX_PROGRAM_ARB, id);
    s.bindingOverridden = false;
    s.hostValid = false;
}

} // namespace

// The binding rules both bind calls share; false once the error is recorded.
bool BindVertexProgram(Context& context, GLuint id) {
    VertexProgramState& s = S(context);
    ProgramPointer found = FindProgram(s, id);
    if ((found != nullptr && found->target != GL_VERTEX_PROGRAM_NV) ||
        Named(s, &ProgramObjects::fragment, id)) {
        SetError(GL_INVALID_OPERATION);
        return false;
    }
    s.bound = id;
    return true;
}

void APIENTRY entry::glBindProgramNV(GLenum target, GLuint id) {
    Context* context = OutsideBeginEndWithEnums(target == GL_VERTEX_PROGRAM_NV);
    if (context == nullptr)
        return;
    if (BindVertexProgram(*context, id))
        BindOnHost(*context, id);
}

namespace {

void ForgetCompiled(VertexProgramState& s, std::uint32_t serial) {
    s.cache.RemoveIf([serial, &s](const VertexProgramKey& key, GLuint program) {
        if (key.serial != serial)
            return false;
        if (program != 0)
            DeleteHostProgram(*s.objects, program);
        return true;
    });
    if (s.hostKey.serial == serial)
        s.hostValid = false;
}

} // namespace

// Drops the layer's record of the programs `ids` (the host deletes its own objects).
void ForgetPrograms(Context& context, GLsizei n, const GLuint* ids) {
    VertexProgramState& s = S(context);
    for (GLsizei i = 0; i < n; ++i) {
        GLuint id = ids[i];
        if (id == 0)
            continue;
        ProgramPointer old;
        {
            std::lock_guard<std::mutex> lock(s.objects->mutex);
            auto found = s.objects->programs.find(id);
            if (found != s.objects->programs.end()) {
                old = found->second;
                s.objects->programs.erase(found);
            }
            s.objects->arbVertex.erase(id);
            s.objects->fragment.erase(id);
            Changed(*s.objects);
        }
        if (old != nullptr)
            ForgetCompiled(s, old->serial);
        if (s.bound == id)
            s.bound = 0;
    }
}

void APIENTRY entry::glDeleteProgramsNV(GLsizei n, const GLuint* ids) {
    Context* context = OutsideBeginEndWithCount(n);
    if (context == nullptr)
        return;
    ForgetPrograms(*context, n, ids);
    // One name space: the host's objects of these names go too.
    DeleteApplicationPrograms(S(*context).objects.get(), n, ids);
}

void APIENTRY entry::glGenProgramsNV(GLsizei n, GLuint* ids) {
    if (OutsideBeginEndWithCount(n) != nullptr)
        NVEMU_HOST(glGenProgramsARB)(n, ids);
}

namespace {

// An NV program or an ARB vertex program of the application's.
bool IsVertexProgram(VertexProgramState& s, GLuint id) {
    return id != 0 && (FindProgram(s, id) != nullptr || Named(s, &ProgramObjects::arbVertex, id));
}

} // namespace

GLboolean APIENTRY entry::glAreProgramsResidentNV(GLsizei n, const GLuint* ids,
                                                  GLboolean* residences) {
    Context* context = OutsideBeginEndWithCount(n);
    if (context == nullptr)
        return GL_FALSE;
    VertexProgramState& s = S(*context);
    for (GLsizei i = 0; i < n; ++i)
        if (!IsVertexProgram(s, ids[i])) {
            SetError(GL_INVALID_VALUE);
            return GL_FALSE;
        }
    // Every loaded program is resident: the layer keeps no working set.
    (void)residences;
    return GL_TRUE;
}

void APIENTRY entry::glRequestResidentProgramsNV(GLsizei n, const GLuint* ids) {
    // Every program is resident: only the errors are checked.
    OutsideBeginEndWithCount(n);
    (void)ids;
}

void LoadProgram(Context& context, GLenum target, GLuint id, GLsizei len, const GLubyte* program) {
    VertexProgramState& s = S(context);
    if (id == 0 || len < 0 || (program == nullptr && len > 0)) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    ProgramPointer old = FindProgram(s, id);
    if ((old != nullptr && old->target != target) || Named(s, &ProgramObjects::fragment, id)) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    vp::ParseResult parsed =
        vp::Parse(program, static_cast<std::size_t>(len),
                  target == GL_VERTEX_PROGRAM_NV ? vp::Kind::Vertex : vp::Kind::State);
    if (parsed.ok && parsed.program.version11 && !CompanionActive(context, kVertexProgram11)) {
        parsed.ok = false;
        parsed.errorPosition = 0;
    }
    s.errorPosition = parsed.errorPosition;
    s.errorPositionNv = true;
    if (!parsed.ok) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    auto object = std::make_shared<VertexProgramObject>();
    object->target = target;
    object->text.assign(reinterpret_cast<const char*>(program), static_cast<std::size_t>(len));
    object->program = std::move(parsed.program);
    object->textureQ = vp::AnalyseTextureQ(object->program);
    object->serial = NextSerial();
    {
        std::lock_guard<std::mutex> lock(s.objects->mutex);
        s.objects->programs[id] = object;
        s.objects->arbVertex.erase(id);
        Changed(*s.objects);
    }
    if (old != nullptr)
        ForgetCompiled(s, old->serial);
    if (context.core.listMode != 0)
        return;
    // The name becomes a program object of the host's name space, so that the host never hands
    // it out; and the program is compiled now for the present attribute arrays, so that a first
    // draw inside a display list being built does not record the host's program text.
    NVEMU_HOST(glBindProgramARB)(GL_VERTEX_PROGRAM_ARB, id);
    if (target == GL_VERTEX_PROGRAM_NV)
        CompileFor(s, *object, KeyFor(s, *object));
    NVEMU_HOST(glBindProgramARB)(GL_VERTEX_PROGRAM_ARB, s.bound);
    s.bindingOverridden = false;
    s.hostValid = false;
}

void APIENTRY entry::glLoadProgramNV(GLenum target, GLuint id, GLsizei len,
                                     const GLubyte* program) {
    Context* context = OutsideBeginEndWithEnums(target == GL_VERTEX_PROGRAM_NV ||
                                                target == GL_VERTEX_STATE_PROGRAM_NV);
    if (context == nullptr)
        return;
    LoadProgram(*context, target, id, len, program);
}

GLboolean APIENTRY entry::glIsProgramNV(GLuint id) {
    Context* context = OutsideBeginEnd();
    if (context == nullptr)
        return GL_FALSE;
    return IsVertexProgram(S(*context), id) ? GL_TRUE : GL_FALSE;
}

namespace {

// The text of the application's ARB program `id`, read from the host.
std::string ArbProgramText(VertexProgramState& s, GLuint id) {
    NVEMU_HOST(glBindProgramARB)(GL_VERTEX_PROGRAM_ARB, id);
    GLint length = 0;
    NVEMU_HOST(glGetProgramivARB)(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_LENGTH_ARB, &length);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        NVEMU_HOST(glGetProgramStringARB)(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_STRING_ARB, &text[0]);
    NVEMU_HOST(glBindProgramARB)(GL_VERTEX_PROGRAM_ARB, s.bound);
    s.bindingOverridden = false;
    s.hostValid = false;
    return text;
}

// The context of a query of program `id` whose pname `valid` says is right, when `id` names an
// NV program (then `found`) or an ARB vertex program of the application's; null once the error
// is recorded.
Context* ProgramQuery(GLuint id, bool valid, ProgramPointer& found) {
    Context* context = OutsideBeginEndWithEnums(valid);
    if (context == nullptr)
        return nullptr;
    found = FindProgram(S(*context), id);
    if (found == nullptr && !IsVertexProgram(S(*context), id)) {
        SetError(GL_INVALID_OPERATION);
        return nullptr;
    }
    return context;
}

} // namespace

void APIENTRY entry::glGetProgramivNV(GLuint id, GLenum pname, GLint* params) {
    ProgramPointer found;
    Context* context =
        ProgramQuery(id,
                     pname == GL_PROGRAM_TARGET_NV || pname == GL_PROGRAM_LENGTH_NV ||
                         pname == GL_PROGRAM_RESIDENT_NV,
                     found);
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    if (pname == GL_PROGRAM_TARGET_NV)
        *params = static_cast<GLint>(found ? found->target : GL_VERTEX_PROGRAM_ARB);
    else if (pname == GL_PROGRAM_LENGTH_NV)
        *params = static_cast<GLint>(found ? found->text.size() : ArbProgramText(s, id).size());
    else
        *params = GL_TRUE;
}

void APIENTRY entry::glGetProgramStringNV(GLuint id, GLenum pname, GLubyte* program) {
    ProgramPointer found;
    Context* context = ProgramQuery(id, pname == GL_PROGRAM_STRING_NV, found);
    if (context == nullptr)
        return;
    VertexProgramState& s = S(*context);
    const std::string text = found ? found->text : ArbProgramText(s, id);
    if (!text.empty())
        std::memcpy(program, text.data(), text.size());
}

} // namespace nvemu
