/*
 * Opens a window with an OpenGL context, turns queued messages into key and button state, and
 * takes it all down again. Init builds in a fixed order, each step resting on the one before:
 * window class, optional display mode change, window, device context, pixel format, rendering
 * context, font lists. The handles stay in WINDOW's fields, where Swap and Shutdown find them.
 * Input is split in two: ProcessMessages sets the button flags on a press, and UpdateMouse clears
 * them after the release, so both have to run regularly.
 */
#include "window.h"

#include "log.h"

#include <GL/gl.h>

#include <cstring>

WINDOW window;

namespace {
// Registering, creating and unregistering must all use the same name, so it is kept in one place.
const char* const className = "OpenGL";

// Filled on the first Init and reused by later ones.
PIXELFORMATDESCRIPTOR pixelFormatDescriptor;
bool pixelFormatDescriptorFilled = false;

// A step of Init once the window exists: a failure takes down what was made and is logged.
bool Step(WINDOW& window, bool succeeded, const char* failure, const char* success) {
    if (!succeeded) {
        // Shutdown writes its own lines to the log, so the release messages appear ahead of the
        // failure that caused them.
        window.Shutdown();
        errorLog.Error("%s", failure);
        return false;
    }
    errorLog.Info("%s", success);
    return true;
}

// The casts keep the low eight bits of each count, so the arguments have to lie between 0 and 255.
void FillPixelFormatDescriptor(int colorBits, int depthBits, int stencilBits) {
    std::memset(&pixelFormatDescriptor, 0, sizeof(pixelFormatDescriptor));
    pixelFormatDescriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pixelFormatDescriptor.nVersion = 1;
    // Swap depends on the double-buffer flag: SwapBuffers does nothing for a format with a single
    // buffer.
    pixelFormatDescriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pixelFormatDescriptor.iPixelType = PFD_TYPE_RGBA;
    pixelFormatDescriptor.cColorBits = static_cast<BYTE>(colorBits);
    // A depth of 32 asks for 8 alpha bits; 16 or 24 asks for none.
    pixelFormatDescriptor.cAlphaBits = static_cast<BYTE>(colorBits == 32 ? 8 : 0);
    pixelFormatDescriptor.cDepthBits = static_cast<BYTE>(depthBits);
    pixelFormatDescriptor.cStencilBits = static_cast<BYTE>(stencilBits);
    pixelFormatDescriptor.iLayerType = PFD_MAIN_PLANE;
}
} // namespace

// Returns false at the first step that fails. The pixel format and the GL calls at the end limit
// how far steps can be moved: a context needs a format set on the device context, and display
// lists need a current context.
bool WINDOW::Init(const char* title, int width, int height, int colorBits, int depthBits,
                  int stencilBits, int fullscreenChoice) {
    // Only the pointer is stored, so the string has to live as long as the field is used.
    this->title = title;
    this->width = width;
    this->height = height;
    this->colorBits = colorBits;
    this->depthBits = depthBits;
    this->stencilBits = stencilBits;

    // 1 means fullscreen, 0 windowed and 2 asks the user. With another value the field keeps what
    // it held, which is true for a fresh object.
    if (fullscreenChoice == 1) {
        fullscreen = true;
    } else if (fullscreenChoice == 0) {
        fullscreen = false;
    } else if (fullscreenChoice == 2) {
        // Whatever is not a plain No counts as fullscreen, including the 0 that MessageBoxA
        // returns when it fails.
        fullscreen = MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?",
                                 "Start FullScreen", MB_YESNO | MB_ICONQUESTION) != IDNO;
    }

    // This is the wanted drawing area; the borders are added once the window style is known.
    RECT windowRect;
    windowRect.left = 0;
    windowRect.top = 0;
    windowRect.right = width;
    windowRect.bottom = height;

    hInstance = GetModuleHandleA(nullptr);

    WNDCLASSA windowClass;
    std::memset(&windowClass, 0, sizeof(windowClass));
    // CS_OWNDC gives the window a device context of its own for its whole life, so the pixel
    // format set on hDC stays in force while the GL context uses it.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = hInstance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Without a background brush Windows does not erase the client area, which is left to OpenGL
    // to paint.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = className;
    if (!RegisterClassA(&windowClass)) {
        errorLog.Error("Failed to register the window class");
        return false;
    }
    errorLog.Info("Window Class Registered");

    if (fullscreen) {
        DEVMODEA screenSettings;
        std::memset(&screenSettings, 0, sizeof(screenSettings));
        screenSettings.dmSize = sizeof(screenSettings);
        // Windows reads only the members named here, so the refresh rate is not requested.
        screenSettings.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        screenSettings.dmBitsPerPel = static_cast<DWORD>(colorBits);
        screenSettings.dmPelsWidth = static_cast<DWORD>(width);
        screenSettings.dmPelsHeight = static_cast<DWORD>(height);
        // CDS_FULLSCREEN marks the change as temporary: the mode is not saved to the registry,
        // which lets Shutdown return to the stored one.
        if (ChangeDisplaySettingsA(&screenSettings, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
            if (MessageBoxA(nullptr,
                            "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. "
                            "Use Windowed Mode Instead?",
                            title, MB_YESNO | MB_ICONWARNING) == IDYES) {
                // This has to be cleared before the styles are chosen below. It also tells
                // Shutdown that there is no display mode to restore and no hidden cursor to show.
                fullscreen = false;
            } else {
                errorLog.Error("Program Closed, As Fullscreen Mode Not Supported.");
                return false;
            }
        }
    }

    DWORD exStyle;
    DWORD style;
    if (fullscreen) {
        exStyle = WS_EX_APPWINDOW;
        style = WS_POPUP | WS_VISIBLE;
        // ShowCursor moves a counter rather than a switch, so this one decrement is matched by one
        // increment in Shutdown.
        ShowCursor(FALSE);
    } else {
        exStyle = WS_EX_CLIENTEDGE;
        style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    }

    // Grows the rectangle from the drawing area to the outer frame, so that the client area keeps
    // the requested size. The left and top edges can become negative, which is why the size below
    // is taken as a difference: with borders of 3 pixels, a width of 640 becomes -3 to 643, which
    // is 646.
    AdjustWindowRectEx(&windowRect, style, FALSE, exStyle);

    // WindowProc already receives messages during this call, before hWnd is assigned. The two clip
    // styles are required of a window that OpenGL draws into.
    hWnd =
        CreateWindowExA(exStyle, className, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                        windowRect.right - windowRect.left, windowRect.bottom - windowRect.top,
                        nullptr, nullptr, hInstance, nullptr);
    if (!Step(*this, hWnd != nullptr, "Window Creation Error.", "Window Created."))
        return false;

    if (!pixelFormatDescriptorFilled) {
        FillPixelFormatDescriptor(colorBits, depthBits, stencilBits);
        pixelFormatDescriptorFilled = true;
    }

    hDC = GetDC(hWnd);
    if (!Step(*this, hDC != nullptr, "Can't Create a GL Device context.", "DC Created"))
        return false;

    // The result is the closest match, not necessarily the requested one, so the bits actually
    // obtained are read back and logged further down.
    const int pixelFormat = ChoosePixelFormat(hDC, &pixelFormatDescriptor);
    if (!Step(*this, pixelFormat != 0, "Can't Find a Suitable PixelFormat.", "Pixel Format Found."))
        return false;

    // A window's pixel format can be set only once, so another format takes a new window.
    if (!Step(*this, SetPixelFormat(hDC, pixelFormat, &pixelFormatDescriptor),
              "Can't set the pixelformat.", "Pixel Format set."))
        return false;

    hRC = wglCreateContext(hDC);
    if (!Step(*this, hRC != nullptr, "Can't create a GL rendering context.",
              "GL Rendering Context Created."))
        return false;

    // GL calls act on the thread's current context, so the font lists below cannot be made before
    // this succeeds.
    if (!Step(*this, wglMakeCurrent(hDC, hRC), "Can't activate the GL rendering context.",
              "GL Rendering Context Activated."))
        return false;

    PIXELFORMATDESCRIPTOR described;
    std::memset(&described, 0, sizeof(described));
    DescribePixelFormat(hDC, pixelFormat, sizeof(PIXELFORMATDESCRIPTOR), &described);
    errorLog.NewLine();
    errorLog.Info("Window Size: (%d, %d)", width, height);
    errorLog.Info("Color Buffer Bits (R, G, B, A): (%d, %d, %d, %d)", described.cRedBits,
                  described.cGreenBits, described.cBlueBits, described.cAlphaBits);
    errorLog.Info("Depth Buffer Bits: %d", described.cDepthBits);
    errorLog.Info("Stencil Buffer Bits: %d", described.cStencilBits);
    errorLog.NewLine();

    ShowWindow(hWnd, SW_SHOW);
    SetForegroundWindow(hWnd);
    SetFocus(hWnd);
    errorLog.Info("Window Created!");
    errorLog.NewLine();

    // Reserves 96 consecutive list names, one for each code from 32 to 127. The list for code c is
    // fontBase + c - 32, so 'A' (65) is fontBase + 33; BeginTextMode sets the list base to match.
    fontBase = glGenLists(glyphCount);
    // A negative height asks for a character height of 18 units, without the internal leading that
    // a positive height would include.
    HFONT font = CreateFontA(-18, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "Courier New");
    // wglUseFontBitmapsA draws with the font selected in hDC. The previous one is remembered
    // because a GDI font should not be deleted while it is still selected.
    HGDIOBJ previousFont = SelectObject(hDC, font);
    wglUseFontBitmapsA(hDC, firstGlyph, glyphCount, fontBase);
    // The glyphs live in the display lists now; the GDI font is not needed any more.
    if (previousFont)
        SelectObject(hDC, previousFont);
    DeleteObject(font);
    errorLog.Info("Font created successfully.");
    return true;
}

// Serves both the normal end and a failed Step in Init. Things go in the reverse order of their
// making: lists, context, device context, window, class.
void WINDOW::Shutdown() {
    LogGLErrorRepeats();
    // The lists belong to the context, so they are deleted before it is released below.
    glDeleteLists(fontBase, glyphCount);
    // The text-mode list dies with the context; a later Init must record it anew.
    textModeList = 0;

    if (fullscreen) {
        // A null mode returns the display to the settings stored in the registry.
        ChangeDisplaySettingsA(nullptr, 0);
        ShowCursor(TRUE);
    }

    errorLog.NewLine();

    if (hRC) {
        // The context is detached from the thread first, and only then deleted.
        if (wglMakeCurrent(nullptr, nullptr))
            errorLog.Info("DC and RC released.");
        else
            errorLog.Error("Release of DC and RC Failed.");
        if (wglDeleteContext(hRC))
            errorLog.Info("Rendering Context Released.");
        else
            errorLog.Error("Release Rendering Context Failed.");
        hRC = nullptr;
    }

    // A null handle counts as released. This comes before the window is destroyed, because
    // ReleaseDC needs the window the context was taken from.
    if (!hDC || ReleaseDC(hWnd, hDC)) {
        errorLog.Info("Device Context Released.");
    } else {
        errorLog.Error("Release of Device Context Failed.");
        hDC = nullptr;
    }

    if (!hWnd || DestroyWindow(hWnd)) {
        errorLog.Info("hWnd released.");
    } else {
        errorLog.Error("Could not release hWnd");
        hWnd = nullptr;
    }

    // A class can be unregistered only when no window of it is left, hence its place after
    // DestroyWindow.
    if (UnregisterClassA(className, hInstance)) {
        errorLog.Info("Class unregistered.");
    } else {
        errorLog.Error("Could Not Unregister Class.");
        hInstance = nullptr;
    }
}

// Empties the queue without waiting and returns false once WM_QUIT arrives, which WindowProc posts
// when the window is closed. Keys and button presses are noted here, before dispatch, so
// WindowProc needs no access to the object.
bool WINDOW::ProcessMessages() {
    // The null window handle also admits messages posted to the thread itself rather than to a
    // window.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            return false;
        // Codes outside the table have no entry and are left alone.
        if (msg.message == WM_KEYDOWN && msg.wParam < 256)
            keys[msg.wParam] = true;
        else if (msg.message == WM_KEYUP && msg.wParam < 256)
            keys[msg.wParam] = false;
        else if (msg.message == WM_LBUTTONDOWN)
            leftButtonDown = true;
        else if (msg.message == WM_RBUTTONDOWN)
            rightButtonDown = true;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

// Polls for the release instead of waiting for a button-up message, which would go to another
// window if the cursor had left this one.
void WINDOW::UpdateMouse() {
    // Zero means the button is neither held nor reported as pressed since the previous poll.
    if (leftButtonDown && GetAsyncKeyState(VK_LBUTTON) == 0)
        leftButtonDown = false;
    if (rightButtonDown && GetAsyncKeyState(VK_RBUTTON) == 0)
        rightButtonDown = false;
    POINT cursor = {0, 0};
    // The position is in screen coordinates, not relative to the client area.
    GetCursorPos(&cursor);
    // The old position is saved before it is overwritten, so mouseX - lastMouseX is the movement
    // between two calls: from 400 to 410 gives 10. The first call measures from the initial 0.
    lastMouseX = mouseX;
    lastMouseY = mouseY;
    mouseX = cursor.x;
    mouseY = cursor.y;
}

// Needs the hDC that Init obtained, and passes on the FALSE that SwapBuffers returns on failure.
BOOL WINDOW::Swap() {
    return SwapBuffers(hDC);
}

// Static because Windows calls it through a plain function pointer, with no object to go with it.
LRESULT CALLBACK WINDOW::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // Returning without DefWindowProcA keeps the window alive, since the default handling of
        // WM_CLOSE would destroy it. Only the quit message is posted; the window and its context
        // last until Shutdown.
        PostQuitMessage(0);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam internally, so they are masked off before
        // comparing: 0xF142 still matches SC_SCREENSAVE, which is 0xF140.
        switch (wParam & 0xFFF0) {
        case SC_SCREENSAVE:
        case SC_MONITORPOWER:
            // Swallowing these two requests keeps the screen saver and monitor power-down from
            // starting while the window is active. Other system commands go on to the default
            // handling.
            return 0;
        }
        break;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}
