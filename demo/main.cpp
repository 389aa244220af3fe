#include <windows.h>

#include "frame.h"
#include "lifecycle.h"
#include "log.h"
#include "window.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const usage =
    "Usage: attenuation [--help]\n"
    "\n"
    "Per-pixel light attenuation, four ways: a 640 x 480 window showing the inside of a cube lit\n"
    "by one moving light, its falloff computed per pixel by the technique chosen with a key.\n"
    "\n"
    "Keys: 1 texture, 2 pass-through, 3 3D texture, 4 gaussian texture attenuation; space the\n"
    "next light colour; left drag turns the camera, right drag moves it nearer or farther;\n"
    "F1 saves screenNNN.tga; Escape quits.\n"
    "\n"
    "Files, in the working directory: it reads decal.tga and \"vertex program.txt\" and writes\n"
    "\"Error Log.txt\" and the screenshots. Error lines are echoed on standard output.\n"
    "\n"
    "Exit status: 0 after a run, and when the driver lacks an extension the demo needs (the log\n"
    "says which); 1 when no window or OpenGL context could be made (the reason is on standard\n"
    "error too); 2 for an argument other than --help.\n";

// The command line without its leading and trailing blanks is compared whole.
bool Is(const char* commandLine, const char* option) {
    while (*commandLine == ' ' || *commandLine == '\t')
        ++commandLine;
    const std::size_t length = std::strlen(option);
    if (std::strncmp(commandLine, option, length) != 0)
        return false;
    for (const char* rest = commandLine + length; *rest; ++rest)
        if (*rest != ' ' && *rest != '\t')
            return false;
    return true;
}

bool Blank(const char* commandLine) {
    return Is(commandLine, "");
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    if (commandLine && !Blank(commandLine)) {
        if (Is(commandLine, "--help") || Is(commandLine, "-h") || Is(commandLine, "/?")) {
            std::fputs(usage, stdout);
            return 0;
        }
        std::fprintf(stderr, "attenuation: unknown argument: %s\n%s", commandLine, usage);
        return 2;
    }

    errorLog.Create("Error Log.txt");

    if (!DemoInit()) {
        errorLog.Error("Demo Initiation failed");
        // Without a context the demo could not run at all: that is a failure to the caller, and
        // the platform has said why on standard error. A driver without the extensions is
        // reported in the log and ends the run as before.
        return window.hRC ? 0 : 1;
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
