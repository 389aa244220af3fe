// What the exported thunks of the functions the layer does not define call on their first use
// (entry/windows/generate_exports.cmake writes them): the system DLL's function, kept in the
// thunk's slot. PE export forwarders would resolve to this DLL itself, by its name.

#include "../host/host_lookup.h"
#include "../host/windows_host.h"

#include <cstdlib>
#include <string>

extern "C" {
extern const char* const nvemu_forward_names[];
extern void* nvemu_forward_slots[];
void* nvemu_forward_resolve(unsigned index);
}

void* nvemu_forward_resolve(unsigned index) {
    void (*function)() = nvemu::SystemOpenGLExport(nvemu_forward_names[index]);
    if (function == nullptr) {
        nvemu::LayerMessage(std::string("nvemu: stopping: the system's opengl32.dll has no ") +
                            nvemu_forward_names[index] + "\n");
        std::abort();
    }
    void* address = reinterpret_cast<void*>(function);
    __atomic_store_n(&nvemu_forward_slots[index], address, __ATOMIC_RELEASE);
    return address;
}
