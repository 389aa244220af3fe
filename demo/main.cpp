/*
 * Opens the log, runs DemoInit and then GLInit, which needs its context, and updates and draws one
 * frame per pass until ProcessMessages returns false. A failed start is logged and exits with 0.
 */
#include <windows.h>

#include "frame.h"
#include "lifecycle.h"
#include "log.h"
#include "window.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    errorLog.Create("Error Log.txt");

    if (!DemoInit()) {
        errorLog.Error("Demo Initiation failed");
        return 0;
    }
    errorLog.Info("Demo Initiation Successful");

    if (!GLInit()) {
        errorLog.Error("OpenGL Initiation failed");
        return 0;
    }
    errorLog.Info("OpenGL Initiation Successful");

    while (window.ProcessMessages()) {
        UpdateFrame();
        RenderFrame();
    }

    DemoShutdown();
    errorLog.Info("Exiting...");
    return static_cast<int>(window.msg.wParam);
}
