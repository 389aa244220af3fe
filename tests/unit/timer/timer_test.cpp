#include "fps_counter.h"
#include "timer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {
// Not zero, so that a reading taken during static initialisation can be told from no reading.
DWORD now = 777;
} // namespace

// The clock seam: the counter reads whatever the test last set.
DWORD WINAPI timeGetTime() {
    return now;
}

namespace {

struct Frame {
    DWORD milliseconds;
    float seconds;
    bool recomputes;
    float fps;  // the rate shown after this frame
    int frames; // frames counted since the last computation, after this frame
};

struct CounterCase {
    const char* name;
    FPS_COUNTER start;
    std::vector<Frame> frames;
};

FPS_COUNTER Counter(float fps, float lastTime, int frames, float time) {
    FPS_COUNTER counter;
    counter.fps = fps;
    counter.lastTime = lastTime;
    counter.frames = frames;
    counter.time = time;
    return counter;
}

void PrintTo(const CounterCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameCounter : public testing::TestWithParam<CounterCase> {};

TEST_P(FrameCounter, FollowsTheClock) {
    FPS_COUNTER counter = GetParam().start;
    for (const Frame& frame : GetParam().frames) {
        SCOPED_TRACE(frame.milliseconds);
        const float lastTimeBefore = counter.lastTime;
        now = frame.milliseconds;
        counter.Update();
        EXPECT_EQ(counter.time, frame.seconds);
        EXPECT_EQ(counter.lastTime, frame.recomputes ? frame.seconds : lastTimeBefore);
        EXPECT_FLOAT_EQ(counter.fps, frame.fps);
        EXPECT_EQ(counter.frames, frame.frames);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Timer, FrameCounter,
    testing::Values(
        // The first frame compares against time 0: one frame over the whole uptime.
        CounterCase{
            "FirstFrameOfTheRun", FPS_COUNTER(), {{250000, 250.0f, true, 1.0f / 250.0f, 0}}},
        // Under a second of uptime nothing is computed yet.
        CounterCase{"FirstSecondOfUptime",
                    FPS_COUNTER(),
                    {{400, 0.4f, false, 0.0f, 1}, {1000, 1.0f, false, 0.0f, 2}}},
        CounterCase{"HalfSecondFrames",
                    FPS_COUNTER(),
                    {{500, 0.5f, false, 0.0f, 1},
                     {1000, 1.0f, false, 0.0f, 2},
                     {1500, 1.5f, true, 2.0f, 0}}},
        // Exactly one second is not more than a second; the next frame counts both.
        CounterCase{"ExactlyOneSecondWaits",
                    Counter(30.0f, 10.0f, 0, 10.0f),
                    {{11000, 11.0f, false, 30.0f, 1}, {11500, 11.5f, true, 2.0f / 1.5f, 0}}},
        CounterCase{"CountRestartsAfterEachComputation",
                    Counter(0.0f, 10.0f, 0, 10.0f),
                    {{10600, 10.6f, false, 0.0f, 1},
                     {11200, 11.2f, true, 2.0f / 1.2f, 0},
                     {11800, 11.8f, false, 2.0f / 1.2f, 1},
                     {12400, 12.4f, true, 2.0f / 1.2f, 0}}},
        // Past 2^31 ms the counter is still positive uptime (about 24.9 days and more).
        CounterCase{"CounterAboveTwoToThe31",
                    FPS_COUNTER(),
                    {{2147484000u, 2147484.0f, true, 1.0f / 2147484.0f, 0}}},
        // After the wrap t falls below lastTime: the old rate stays until t passes it again.
        CounterCase{"CounterWraps",
                    Counter(60.0f, 4294967.295f, 0, 4294967.295f),
                    {{5, 0.005f, false, 60.0f, 1},
                     {1000, 1.0f, false, 60.0f, 2},
                     {5000, 5.0f, false, 60.0f, 3}}}),
    [](const testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

TEST(Timer, ResetKeepsTheLatestReading) {
    TIMER clock;
    now = 1000;
    clock.Reset();
    EXPECT_EQ(clock.startTime, 1000.0);
    now = 4000000000u;
    clock.Reset();
    EXPECT_EQ(clock.startTime, 4000000000.0);
}

TEST(Timer, ConstructionReadsTheClock) {
    now = 123456;
    const TIMER clock;
    EXPECT_EQ(clock.startTime, 123456.0);
}

TEST(Timer, GlobalsAreReadyBeforeMain) {
    // The global timer read the clock during static initialisation; nothing resets it since.
    EXPECT_EQ(timer.startTime, 777.0);
    EXPECT_EQ(fpsCounter.fps, 0.0f);
    EXPECT_EQ(fpsCounter.lastTime, 0.0f);
    EXPECT_EQ(fpsCounter.frames, 0);
    EXPECT_EQ(fpsCounter.time, 0.0f);
}

} // namespace
