#pragma once

#include <windows.h>

// The window, its OpenGL context, the message pump, input state, the bitmap font, the text
// overlay, screenshots and GL error reports.
class WINDOW {
  public:
    HGLRC hRC = nullptr;
    HDC hDC = nullptr;
    HWND hWnd = nullptr;
    HINSTANCE hInstance = nullptr;
    MSG msg = {};
    const char* title = nullptr;
    int width = 0;
    int height = 0;
    int colorBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
    bool fullscreen = true;
    // The bitmap font's display lists hold the printable codes, 32 to 127.
    static constexpr unsigned char firstGlyph = 32;
    static constexpr int glyphCount = 96;
    unsigned int fontBase = 0;
    unsigned int textModeList = 0;
    bool keys[256] = {};
    int lastMouseX = 0;
    int lastMouseY = 0;
    int mouseX = 0;
    int mouseY = 0;
    bool leftButtonDown = false;
    bool rightButtonDown = false;
    // The error CheckGLError reported last, and how often it came again since; repeats are
    // counted, not logged again.
    unsigned int lastGLError = 0;
    unsigned long glErrorRepeats = 0;
    unsigned long glErrorRepeatsLogged = 0;

    // window.cpp
    bool Init(const char* title, int width, int height, int colorBits, int depthBits,
              int stencilBits, int fullscreenChoice);
    void Shutdown();
    bool ProcessMessages();
    void UpdateMouse();
    BOOL Swap();
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    // window_text.cpp
    void BeginTextMode();
    void Print(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void EndTextMode();

    // window_screenshot.cpp
    void SaveScreenshot();
    void CheckGLError();
    // Logs how often the last error came again, if that has not been logged yet.
    void LogGLErrorRepeats();
};

extern WINDOW window;
