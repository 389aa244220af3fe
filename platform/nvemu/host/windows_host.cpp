// The host on Windows: GL 1.1 and WGL from the system opengl32.dll's exports, everything else
// from its wglGetProcAddress, which answers for the current context only (per pixel format on a
// real driver) and NULL with none current; messages on standard error and to the debugger.

#include "windows_host.h"

#include "host_lookup.h"
#include "host_table.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace nvemu {

namespace {

// NVEMU_HOST_GL names the host's DLL in place of the system's (tests give a stand-in).
std::wstring SystemOpenGLPath() {
    if (const wchar_t* host = _wgetenv(L"NVEMU_HOST_GL"))
        return host;
    wchar_t directory[MAX_PATH];
    UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return L"opengl32.dll";
    return std::wstring(directory, length) + L"\\opengl32.dll";
}

// By its full path: by name the loader would hand back this DLL itself.
HMODULE SystemOpenGL() {
    static HMODULE module = LoadLibraryW(SystemOpenGLPath().c_str());
    return module;
}

using GetProc = PROC(WINAPI*)(LPCSTR);

// Some drivers answer 1, 2, 3 or -1 for a function they do not have.
bool NotAFunction(PROC function) {
    const INT_PTR value = reinterpret_cast<INT_PTR>(function);
    return value >= -1 && value <= 3;
}

// The tables of the contexts that have been made current, by context (under TablesMutex). A
// table lives until its context is deleted, which Windows refuses while another thread has it
// current.
std::mutex& TablesMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
std::map<HGLRC, std::unique_ptr<HostTable>>& Tables() {
    static auto* tables = new std::map<HGLRC, std::unique_ptr<HostTable>>;
    return *tables;
}

} // namespace

void (*SystemOpenGLExport(const char* name))() {
    HMODULE module = SystemOpenGL();
    if (module == nullptr)
        return nullptr;
    return reinterpret_cast<void (*)()>(GetProcAddress(module, name));
}

PROC SystemProcAddress(LPCSTR name) {
    static const GetProc getProc =
        reinterpret_cast<GetProc>(SystemOpenGLExport("wglGetProcAddress"));
    if (getProc == nullptr)
        return nullptr;
    PROC function = getProc(name);
    return NotAFunction(function) ? nullptr : function;
}

void (*ExactHostProc(const char* name))() {
    if (void (*exported)() = SystemOpenGLExport(name))
        return exported;
    return reinterpret_cast<void (*)()>(SystemProcAddress(name));
}

std::string HostProcSearch() {
    std::wstring path = SystemOpenGLPath();
    return "not among the exports of " + std::string(path.begin(), path.end()) +
           ", not through its wglGetProcAddress in the current context";
}

void LayerMessage(const std::string& text) {
    // The C runtime buffers standard error when it is not a console.
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    OutputDebugStringA(text.c_str());
}

void SelectHostTable(HGLRC context) {
    if (context == nullptr) {
        tHostTable = nullptr;
        return;
    }
    std::lock_guard<std::mutex> lock(TablesMutex());
    std::unique_ptr<HostTable>& table = Tables()[context];
    if (!table)
        table.reset(new HostTable);
    tHostTable = table.get();
}

void ForgetHostTable(HGLRC context) {
    std::lock_guard<std::mutex> lock(TablesMutex());
    Tables().erase(context);
}

} // namespace nvemu
