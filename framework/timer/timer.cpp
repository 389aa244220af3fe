/*
 * Stores the current timeGetTime value, in milliseconds, as the start time.
 */
#include "timer.h"

#include <windows.h>

TIMER timer;

void TIMER::Reset() {
    startTime = static_cast<double>(timeGetTime());
}
