// A minimal program on WINDOW: start, clear and swap until Escape or close, shut down. Options on
// the command line as name=value: fullscreen (the Init choice), width, height.

#include <windows.h>

#include "log.h"
#include "window.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
int Option(const char* commandLine, const char* name, int fallback) {
    const std::string key = std::string(name) + "=";
    const char* found = std::strstr(commandLine, key.c_str());
    return found ? std::atoi(found + key.size()) : fallback;
}
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    errorLog.Create("Error Log.txt");
    const int choice = Option(commandLine, "fullscreen", 0);
    const int width = Option(commandLine, "width", 640);
    const int height = Option(commandLine, "height", 480);
    if (!window.Init("Project Template", width, height, 32, 24, 8, choice)) {
        // Whether Init left the class behind: unregistering succeeds only if it did.
        const bool registered = UnregisterClassA("OpenGL", GetModuleHandleA(nullptr)) != 0;
        std::printf("class registered after failure: %s\n", registered ? "yes" : "no");
        errorLog.Error("Demo Initiation failed");
        return 0;
    }
    GLint bits[6] = {};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    glGetIntegerv(GL_DEPTH_BITS, &bits[4]);
    glGetIntegerv(GL_STENCIL_BITS, &bits[5]);
    std::printf("framebuffer bits: %d %d %d %d %d %d\n", bits[0], bits[1], bits[2], bits[3],
                bits[4], bits[5]);
    std::printf("fullscreen: %s\n", window.fullscreen ? "yes" : "no");
    std::fflush(stdout);

    while (window.ProcessMessages()) {
        window.UpdateMouse();
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window.Swap();
        if (window.keys[VK_ESCAPE])
            PostQuitMessage(0);
    }
    window.Shutdown();
    errorLog.Info("Exiting...");
    return static_cast<int>(window.msg.wParam);
}
