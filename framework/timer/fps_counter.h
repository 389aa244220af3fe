#pragma once

// Counts frames and turns the count into frames per second a little over once a second. Times are
// seconds of system uptime as 32-bit floats, so their resolution coarsens as uptime grows.
class FPS_COUNTER {
  public:
    float fps = 0.0f;
    float lastTime = 0.0f;
    int frames = 0;
    float time = 0.0f;

    void Update();
};

extern FPS_COUNTER fpsCounter;
