#include "fps_counter.h"

#include <windows.h>

FPS_COUNTER fpsCounter;

void FPS_COUNTER::Update() {
    // The counter is unsigned: widen it before scaling so that values past 2^31 stay positive.
    const float t = static_cast<float>(static_cast<double>(timeGetTime()) * 0.001);
    ++frames;
    time = t;
    const float elapsed = t - lastTime;
    if (elapsed > 1.0f) {
        fps = frames / elapsed;
        frames = 0;
        lastTime = t;
    }
}
