#pragma once

// Records the multimedia millisecond counter at its last Reset. Constructing one resets it, so the
// global timer measures from process start before anything else runs.
class TIMER {
  public:
    double startTime = 0.0;

    TIMER() { Reset(); }

    void Reset();
};

extern TIMER timer;
