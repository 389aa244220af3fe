#pragma once

// A pointer of each thread's own, read on every GL call: NVEMU_THREAD_POINTER(Type, name) declares
// `name`, which reads and assigns as a Type*.
//
// Linux: initial-exec TLS (the layer is loaded at start-up, linked or preloaded), 0.9 ns a read.
// Windows: mingw-w64's thread_local is emulated (a call into emutls, 9 to 10 ns a read under Wine)
// and TlsGetValue is a call that also clears the thread's last error (1.5 to 2.3 ns); a slot below
// 64 is read straight from the thread's TEB (TlsSlots, 0x1480 on x86_64 and 0xE10 on i686), as
// TlsGetValue itself does, at the cost of the plain load.

#ifdef _WIN32

#include <windows.h>

#include <cstdlib>

namespace nvemu {

template <typename T> class ThreadPointer {
  public:
    ThreadPointer() : index_(TlsAlloc()) {
        if (index_ == TLS_OUT_OF_INDEXES)
            std::abort();
    }
    operator T*() const {
        if (index_ >= 64)
            return static_cast<T*>(TlsGetValue(index_));
        void* value;
#ifdef _WIN64
        asm("movq %%gs:0x1480(,%1,8), %0" : "=r"(value) : "r"(static_cast<ULONG_PTR>(index_)));
#else
        asm("movl %%fs:0xE10(,%1,4), %0" : "=r"(value) : "r"(index_));
#endif
        return static_cast<T*>(value);
    }
    T* operator->() const {
        return *this;
    }
    ThreadPointer& operator=(T* value) {
        TlsSetValue(index_, value);
        return *this;
    }
    ThreadPointer(const ThreadPointer&) = delete;
    ThreadPointer& operator=(const ThreadPointer&) = delete;

  private:
    DWORD index_;
};

} // namespace nvemu

#define NVEMU_THREAD_POINTER(Type, name) inline ::nvemu::ThreadPointer<Type> name

#else

#define NVEMU_THREAD_POINTER(Type, name)                                                           \
    inline thread_local Type* name __attribute__((tls_model("initial-exec"))) = nullptr

#endif
