/*
 * Gives the milliseconds since boot, time in suspend included, wrapping to 0 after about 49.7
 * days.
 */
#include <windows.h>

#include <ctime>

DWORD WINAPI timeGetTime() {
    timespec now = {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const uint64_t milliseconds =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(milliseconds);
}
