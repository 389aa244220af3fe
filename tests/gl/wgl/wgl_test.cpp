// Pixel formats, contexts, swaps and bitmap fonts on the host's GLX.

#include <gtest/gtest.h>

#include "../../support/test_names.h"

#include "wgl_state.h"
#include "x11_state.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <unistd.h>
#include <cstring>
#include <vector>

namespace {

// The window needs no behaviour of its own, so messages fall through to the default handling.
LRESULT CALLBACK Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// Size of the client area, shared by the window, the viewport, the projection and the read-back,
// which have to agree for pixel coordinates to match.
const int clientWidth = 160;
const int clientHeight = 64;

// Builds a request from zeroed memory, so members without a parameter, such as the accumulation
// bits, ask for nothing. The default flags want a double-buffered window format.
PIXELFORMATDESCRIPTOR Request(int color, int alpha, int depth, int stencil,
                              DWORD flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL |
                                            PFD_DOUBLEBUFFER) {
    PIXELFORMATDESCRIPTOR pfd;
    std::memset(&pfd, 0, sizeof(pfd));
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = flags;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<BYTE>(color);
    pfd.cAlphaBits = static_cast<BYTE>(alpha);
    pfd.cDepthBits = static_cast<BYTE>(depth);
    pfd.cStencilBits = static_cast<BYTE>(stencil);
    return pfd;
}

// Gives each test a fresh window and DC without a pixel format. Tests that need GL call
// MakeCurrent, which fills hRC; the others leave it null and TearDown skips the context.
class Wgl : public testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSA wc = {};
        // The window keeps one DC for its whole life, so the pixel format and the context stay
        // tied to the hDC fetched below.
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = Procedure;
        wc.lpszClassName = "wgl test";
        ASSERT_NE(RegisterClassA(&wc), 0);
        RECT rect = {0, 0, clientWidth, clientHeight};
        const DWORD style = WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
        // Grows the rectangle from client size to outer size. Left and top become negative, which
        // is why the window's size is taken as differences.
        AdjustWindowRectEx(&rect, style, FALSE, WS_EX_CLIENTEDGE);
        hWnd = CreateWindowExA(WS_EX_CLIENTEDGE, "wgl test", "wgl test", style, 0, 0,
                               rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hWnd, nullptr);
        hDC = GetDC(hWnd);
        ASSERT_NE(hDC, nullptr);
    }

    void TearDown() override {
        // The context goes first, while its DC and window still exist. A test that deletes hRC
        // itself must set it to null, or it would be deleted again here.
        if (hRC) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(hRC);
        }
        ReleaseDC(hWnd, hDC);
        DestroyWindow(hWnd);
        // Must follow DestroyWindow; the next test registers the same class name and would fail if
        // it were still taken.
        UnregisterClassA("wgl test", nullptr);
    }

    // Chooses, sets and makes current the format for the request.
    int MakeCurrent(const PIXELFORMATDESCRIPTOR& request) {
        // Formats are numbered from 1, which leaves 0 free to report failure at any step of this
        // method.
        const int format = ChoosePixelFormat(hDC, &request);
        if (!format || !SetPixelFormat(hDC, format, &request))
            return 0;
        // Stored before it is made current, so TearDown deletes it even if that step fails.
        hRC = wglCreateContext(hDC);
        if (!hRC || !wglMakeCurrent(hDC, hRC))
            return 0;
        glViewport(0, 0, clientWidth, clientHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with the origin at the bottom left, the same layout that
        // glReadPixels uses.
        glOrtho(0, clientWidth, 0, clientHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return format;
    }

    HWND hWnd = nullptr;
    HDC hDC = nullptr;
    HGLRC hRC = nullptr;
};

struct FormatRow {
    const char* name;
    PIXELFORMATDESCRIPTOR request;
};

void PrintTo(const FormatRow& row, std::ostream* out) {
    *out << row.name;
}

// Combines the window fixture with a table of requests; each row gets a window of its own, as a
// pixel format can be set just once.
class Formats : public Wgl, public testing::WithParamInterface<FormatRow> {};

TEST_P(Formats, TheDescriptionIsWhatTheContextReallyHas) {
    const PIXELFORMATDESCRIPTOR& request = GetParam().request;
    const int format = MakeCurrent(request);
    ASSERT_GT(format, 0);
    PIXELFORMATDESCRIPTOR described;
    // Filled with a pattern so that a member the call leaves unwritten shows up: bReserved, for
    // one, would read 0xAB and not 0.
    std::memset(&described, 0xAB, sizeof(described));
    const int count = DescribePixelFormat(hDC, format, sizeof(described), &described);
    // The call returns the number of the last format, so a valid format cannot lie above it.
    ASSERT_GE(count, format);
    EXPECT_EQ(described.nSize, sizeof(PIXELFORMATDESCRIPTOR));
    EXPECT_EQ(described.nVersion, 1);
    EXPECT_EQ(described.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(described.dwFlags & (PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL),
              static_cast<DWORD>(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL));
    EXPECT_EQ(described.bReserved, 0);
    EXPECT_EQ(described.dwVisibleMask, 0u);

    // The live context gives the reference values, so the description is compared with what GL
    // really provides and not with the request.
    GLint bits[6] = {};
    const GLenum names[6] = {GL_RED_BITS,   GL_GREEN_BITS, GL_BLUE_BITS,
                             GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    for (int i = 0; i < 6; ++i)
        glGetIntegerv(names[i], &bits[i]);
    EXPECT_EQ(described.cRedBits, bits[0]);
    EXPECT_EQ(described.cGreenBits, bits[1]);
    EXPECT_EQ(described.cBlueBits, bits[2]);
    EXPECT_EQ(described.cAlphaBits, bits[3]);
    EXPECT_EQ(described.cDepthBits, bits[4]);
    EXPECT_EQ(described.cStencilBits, bits[5]);
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_EQ((described.dwFlags & PFD_DOUBLEBUFFER) != 0, doubleBuffered == GL_TRUE);

    // And it serves the request.
    if (request.dwFlags & PFD_DOUBLEBUFFER) {
        EXPECT_TRUE(doubleBuffered);
    }
    // Requested depth and stencil sizes are minimums; a format with more bits also serves.
    EXPECT_GE(described.cDepthBits, request.cDepthBits);
    EXPECT_GE(described.cStencilBits, request.cStencilBits);
    // Alpha is held to a looser rule: a request for 8 bits is met by any alpha at all.
    if (request.cAlphaBits) {
        EXPECT_GT(described.cAlphaBits, 0);
    }
    // Alpha is included in the sum here, so 8 + 8 + 8 + 8 gives 32 colour bits.
    EXPECT_EQ(described.cColorBits, described.cRedBits + described.cGreenBits +
                                        described.cBlueBits + described.cAlphaBits);
}

INSTANTIATE_TEST_SUITE_P(Requests, Formats,
                         testing::Values(FormatRow{"Demo", Request(32, 8, 24, 8)},
                                         FormatRow{"NoAlpha", Request(24, 0, 24, 0)},
                                         FormatRow{"Small", Request(16, 0, 16, 0)},
                                         FormatRow{"NoDepth", Request(32, 8, 0, 0)},
                                         FormatRow{"SingleOrDouble",
                                                   Request(32, 8, 24, 8,
                                                           PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL |
                                                               PFD_DOUBLEBUFFER_DONTCARE)}),
                         NamedAsPrinted());

TEST_F(Wgl, WithoutAlphaInTheRequestTheChosenFormatHasNoneWhereThatExists) {
    const PIXELFORMATDESCRIPTOR request = Request(24, 0, 24, 0);
    // Looks for a format that meets the whole request without alpha. If the driver has none, the
    // choice may rightly have alpha and there is nothing to test.
    const bool exists = std::any_of(
        wgl::PixelFormats().begin(), wgl::PixelFormats().end(),
        [](const wgl::PixelFormat& f) { return f.alpha == 0 && f.doubleBuffer && f.depth >= 24; });
    if (!exists)
        GTEST_SKIP() << "the driver has no such format";
    const int format = ChoosePixelFormat(hDC, &request);
    PIXELFORMATDESCRIPTOR described = {};
    ASSERT_GT(DescribePixelFormat(hDC, format, sizeof(described), &described), 0);
    EXPECT_EQ(described.cAlphaBits, 0);
}

TEST_F(Wgl, APixelFormatIsSetOnce) {
    const PIXELFORMATDESCRIPTOR request = Request(32, 8, 24, 8);
    const int format = ChoosePixelFormat(hDC, &request);
    ASSERT_GT(format, 0);
    // With no buffer and size 0 the call copies nothing and just returns the number of formats.
    const int count = DescribePixelFormat(hDC, format, 0, nullptr);
    ASSERT_GE(count, 2) << "needs two formats";
    // Both numbers lie just outside 1..count. They are tried first to show that a refused call
    // does not use up the single set.
    EXPECT_FALSE(SetPixelFormat(hDC, 0, &request));
    EXPECT_FALSE(SetPixelFormat(hDC, count + 1, &request));
    ASSERT_TRUE(SetPixelFormat(hDC, format, &request));
    // Setting the same format again is accepted; the refusal below is about changing it.
    EXPECT_TRUE(SetPixelFormat(hDC, format, &request));
    // Picks a valid format other than the one set: 2 if that was 1, otherwise 1. This is why two
    // formats are needed.
    EXPECT_FALSE(SetPixelFormat(hDC, format == 1 ? 2 : 1, &request));
}

TEST_F(Wgl, DescribeRefusesFormatsOutOfRangeAndCopiesOnlyTheBytesAskedFor) {
    const int count = DescribePixelFormat(hDC, 1, 0, nullptr);
    ASSERT_GT(count, 0);
    PIXELFORMATDESCRIPTOR described;
    EXPECT_EQ(DescribePixelFormat(hDC, 0, sizeof(described), &described), 0);
    EXPECT_EQ(DescribePixelFormat(hDC, count + 1, sizeof(described), &described), 0);
    EXPECT_EQ(DescribePixelFormat(nullptr, 1, sizeof(described), &described), 0);
    std::memset(&described, 0xCD, sizeof(described));
    // Two bytes cover nSize and nothing more, so nVersion keeps the fill pattern. The return value
    // is the count here too, however little is copied.
    EXPECT_EQ(DescribePixelFormat(hDC, 1, 2, &described), count);
    EXPECT_EQ(described.nSize, sizeof(PIXELFORMATDESCRIPTOR));
    EXPECT_EQ(described.nVersion, 0xCDCD);
}

TEST_F(Wgl, ChoosingRefusesWhatNoFormatOffers) {
    PIXELFORMATDESCRIPTOR colorIndex = Request(8, 0, 0, 0);
    colorIndex.iPixelType = PFD_TYPE_COLORINDEX;
    // The cause goes to standard error, once: the caller's log cannot name it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ChoosePixelFormat(hDC, &colorIndex), 0);
    EXPECT_EQ(ChoosePixelFormat(hDC, &colorIndex), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "The X display \"" + std::string(DisplayString(win32::GetDisplay())) +
                        "\" offers no double-buffered colour-index GLX visual for a window\n");
    EXPECT_EQ(ChoosePixelFormat(hDC, nullptr), 0);
    const PIXELFORMATDESCRIPTOR request = Request(32, 8, 24, 8);
    EXPECT_EQ(ChoosePixelFormat(nullptr, &request), 0);
}

TEST_F(Wgl, AContextNeedsAPixelFormatAndAMatchingDC) {
    // The DC has no pixel format yet, so this has to come before MakeCurrent sets one.
    EXPECT_EQ(wglCreateContext(hDC), nullptr);
    ASSERT_GT(MakeCurrent(Request(32, 8, 24, 8)), 0);
    EXPECT_EQ(glXGetCurrentContext() != nullptr, true);
    EXPECT_FALSE(wglMakeCurrent(nullptr, hRC));
    // A handle that wglCreateContext never returned; both calls must recognise that and refuse it.
    const HGLRC bogus = reinterpret_cast<HGLRC>(static_cast<uintptr_t>(0x99));
    EXPECT_FALSE(wglMakeCurrent(hDC, bogus));
    EXPECT_FALSE(wglDeleteContext(bogus));
}

TEST_F(Wgl, DeletingTheCurrentContextMakesItNotCurrentFirst) {
    ASSERT_GT(MakeCurrent(Request(32, 8, 24, 8)), 0);
    ASSERT_NE(glXGetCurrentContext(), nullptr);
    EXPECT_TRUE(wglDeleteContext(hRC));
    // GLX itself is asked, so the check does not rest on the layer's own record of what is
    // current.
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_FALSE(wglDeleteContext(hRC));
    // Already deleted, so TearDown must not release it again.
    hRC = nullptr;
    // Releasing with nothing current is fine.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
}

// The window's pixels as the X server has them.
unsigned long ScreenPixel(HWND hWnd, int x, int y) {
    Display* dpy = win32::GetDisplay();
    // Waits until the server has handled the requests sent on this connection, so the image read
    // next reflects them.
    XSync(dpy, False);
    XImage* image = XGetImage(dpy, win32::FindWindow(hWnd)->xid, x, y, 1, 1, AllPlanes, ZPixmap);
    // Pixels are masked to 24 bits below, so this value cannot be mistaken for a colour and fails
    // any comparison.
    if (!image)
        return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

TEST_F(Wgl, SwapShowsTheBackBufferInTheWindow) {
    ASSERT_GT(MakeCurrent(Request(32, 8, 24, 8)), 0);
    // Only a window on the screen has contents to look at.
    MSG msg;
    // Waits at least a second in all, 500 rounds of 2 ms, and keeps dispatching messages so the
    // window can go through its mapping.
    for (int i = 0; i < 500 && !win32::FindWindow(hWnd)->viewable; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        usleep(2000);
    }
    ASSERT_TRUE(win32::FindWindow(hWnd)->viewable);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(SwapBuffers(hDC));
    glFinish();
    // With 8 bits per channel and red on top, pure red reads as 0xFF0000. The middle of the window
    // is read, away from its borders.
    EXPECT_EQ(ScreenPixel(hWnd, clientWidth / 2, clientHeight / 2), 0xFF0000u);
    // Drawing without a swap stays in the back buffer.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    // Still red although the back buffer is already green, so the change seen after the next swap
    // is the swap's doing.
    EXPECT_EQ(ScreenPixel(hWnd, clientWidth / 2, clientHeight / 2), 0xFF0000u);
    ASSERT_TRUE(SwapBuffers(hDC));
    glFinish();
    EXPECT_EQ(ScreenPixel(hWnd, clientWidth / 2, clientHeight / 2), 0x00FF00u);
}

TEST_F(Wgl, SwapNeedsAPixelFormat) {
    // SetUp gets a DC but chooses no format, so the call fails before there is anything to swap.
    EXPECT_FALSE(SwapBuffers(hDC));
}

TEST_F(Wgl, ProcAddressesComeFromGLX) {
    ASSERT_GT(MakeCurrent(Request(32, 8, 24, 8)), 0);
    for (const char* name : {"glActiveTextureARB", "glMultiTexCoord2fARB", "glTexImage3DEXT"}) {
        const PROC address = wglGetProcAddress(name);
        EXPECT_NE(address, nullptr) << name;
        // Comparing addresses shows that the function is GLX's own and not a wrapper around it.
        EXPECT_EQ(reinterpret_cast<void*>(address), reinterpret_cast<void*>(glXGetProcAddressARB(
                                                        reinterpret_cast<const GLubyte*>(name))))
            << name;
    }
    EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);
}

// Adds a current context, a selected font and 96 display lists. The list for a character is base +
// code - 32, so 'H', code 72, is base + 40.
class Font : public Wgl {
  protected:
    void SetUp() override {
        Wgl::SetUp();
        ASSERT_GT(MakeCurrent(Request(32, 8, 24, 8)), 0);
        // A negative height asks for a character height of 18 pixels, where a positive one would
        // mean the height of the cell.
        font = CreateFontA(-18, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           "Courier New");
        ASSERT_NE(SelectObject(hDC, font), nullptr);
        base = glGenLists(96);
        // Uses the font selected into hDC and compiles lists into the current context, so both
        // must be in place by now.
        ASSERT_TRUE(wglUseFontBitmapsA(hDC, 32, 96, base));
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Lit pixels and their bounding box after drawing one list at (x, y).
    struct Ink {
        // The limits start beyond any real pixel, so the first lit one sets all four. When nothing
        // is lit, count stays 0 and the limits mean nothing.
        int count = 0, left = 1 << 30, bottom = 1 << 30, right = -1, top = -1;
        std::vector<unsigned char> pixels;
    };
    Ink Draw(GLuint list, int x = 20, int y = 20) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        // The glyph's origin goes here: y is the baseline, so a descender reaches rows below it.
        glRasterPos2i(x, y);
        glCallList(list);
        glFinish();
        Ink ink;
        ink.pixels.resize(clientWidth * clientHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, clientWidth, clientHeight, GL_RGBA, GL_UNSIGNED_BYTE, ink.pixels.data());
        for (int row = 0; row < clientHeight; ++row)
            for (int column = 0; column < clientWidth; ++column)
                if (ink.pixels[(row * clientWidth + column) * 4] > 128) {
                    ++ink.count;
                    ink.left = std::min(ink.left, column);
                    ink.right = std::max(ink.right, column);
                    ink.bottom = std::min(ink.bottom, row);
                    ink.top = std::max(ink.top, row);
                }
        return ink;
    }

    HFONT font = nullptr;
    GLuint base = 0;
};

TEST_F(Font, TheMatchIsABoldMonospacedFace) {
    const wgl::FontChoice choice = wgl::ChooseFontFile("Courier New", FW_BOLD, false, 0, 18);
    ASSERT_TRUE(choice.found);
    int count = 0;
    // Fontconfig reads the chosen file afresh, so the answer describes the face itself and not
    // what the chooser claims about it.
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(choice.file.c_str()),
                                         choice.index, nullptr, &count);
    ASSERT_NE(pattern, nullptr) << choice.file;
    // A property missing from the file leaves -1, which fails both checks below.
    int spacing = -1, weight = -1;
    FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing);
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
    FcPatternDestroy(pattern);
    EXPECT_EQ(spacing, FC_MONO) << choice.file;
    EXPECT_GE(weight, FC_WEIGHT_BOLD) << choice.file;
}

TEST_F(Font, EveryGlyphAdvancesByTheSameWidthAlongTheBaseline) {
    // Negative until the first character, the space, has been measured; later characters must then
    // match its advance exactly.
    GLfloat advance = -1;
    // Stops at 126, the last printable ASCII code, although a list for 127 exists as well.
    for (int code = 32; code < 127; ++code) {
        glRasterPos2i(5, 7);
        glCallList(base + code - 32);
        GLfloat position[4] = {};
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        // The list itself moves the raster position, so the distance from the start at x = 5 is
        // the advance.
        const GLfloat moved = position[0] - 5;
        if (advance < 0)
            advance = moved;
        EXPECT_EQ(moved, advance) << char(code);
        EXPECT_EQ(position[1], 7) << char(code);
    }
    // An 18-pixel Courier-like face is a little over half as wide as it is high.
    EXPECT_GE(advance, 9);
    EXPECT_LE(advance, 13);
}

TEST_F(Font, GlyphsSitOnTheBaselineWithinTheCharacterHeight) {
    const Ink capital = Draw(base + 'H' - 32, 20, 20);
    ASSERT_GT(capital.count, 0);
    // The baseline is row 20. An 'H' stands on it, with one row of tolerance for how the outline
    // is rasterized.
    EXPECT_GE(capital.bottom, 20);
    EXPECT_LE(capital.bottom, 21);
    // Top and bottom are both lit rows, hence the + 1: rows 20 to 31 make a height of 12.
    EXPECT_GE(capital.top - capital.bottom + 1, 9);
    EXPECT_LE(capital.top - capital.bottom + 1, 18);
    const Ink descender = Draw(base + 'g' - 32, 20, 20);
    // The tail of a 'g' must go below row 20, which a glyph placed by its bottom edge would not
    // do.
    EXPECT_LT(descender.bottom, 20);
    const Ink space = Draw(base + ' ' - 32, 20, 20);
    EXPECT_EQ(space.count, 0);
    // Different letters, different pictures.
    EXPECT_NE(Draw(base + 'I' - 32).pixels, Draw(base + 'H' - 32).pixels);
}

TEST_F(Font, TheCallersPixelStoreNeitherShapesTheGlyphsNorIsChanged) {
    // Drawn with the default pixel store, before the changes below, to serve as the picture both
    // later draws must equal.
    const Ink reference = Draw(base + 'W' - 32);
    // Four settings that would each distort a bitmap unpacked under them: padding, row length, bit
    // order and starting column.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 13);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
    // A second set, compiled while the odd settings are in force; the set from SetUp was compiled
    // without them.
    const GLuint other = glGenLists(96);
    ASSERT_TRUE(wglUseFontBitmapsA(hDC, 32, 96, other));
    GLint alignment = 0, rowLength = 0, lsbFirst = 0, skipPixels = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(rowLength, 13);
    EXPECT_EQ(lsbFirst, GL_TRUE);
    EXPECT_EQ(skipPixels, 3);
    // The store is part of the list only as it was at compile time.
    EXPECT_EQ(Draw(other + 'W' - 32).pixels, reference.pixels);
    // The settings are still in force here, so this shows that running an older list does not pick
    // them up either.
    EXPECT_EQ(Draw(base + 'W' - 32).pixels, reference.pixels);
}

TEST_F(Font, AListLeavesTheCurrentStateAsItWas) {
    // The values are distinct and exact in binary, so a swapped or altered channel would show.
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glRasterPos2i(3, 4);
    glCallList(base + 'A' - 32);
    GLfloat color[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[0], 0.25f);
    EXPECT_FLOAT_EQ(color[2], 0.75f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Font, NeedsACurrentContextAndARealDC) {
    EXPECT_FALSE(wglUseFontBitmapsA(nullptr, 32, 96, base));
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_FALSE(wglUseFontBitmapsA(hDC, 32, 96, base));
    // Makes the context current again, so that TearDown meets the state it normally starts from.
    ASSERT_TRUE(wglMakeCurrent(hDC, hRC));
}

TEST_F(Font, SelectReturnsThePreviousFontAndASelectedFontIsNotDeleted) {
    // SetUp has already selected this font, so selecting it again must hand the same handle back.
    const HGDIOBJ previous = SelectObject(hDC, font);
    EXPECT_EQ(previous, font);
    // Refused because the DC still uses the font; the lines below show that its description
    // survived the attempt.
    EXPECT_FALSE(DeleteObject(font));
    const win32::FontRequest* selected = win32::SelectedFont(hDC);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->faceName, "Courier New");
    EXPECT_EQ(selected->height, -18);
}

} // namespace

namespace {

// A failed query counts as 0, which reads as an absent capability or a size of no bits.
int ConfigAttribute(Display* dpy, GLXFBConfig config, int attribute) {
    int value = 0;
    return glXGetFBConfigAttrib(dpy, config, attribute, &value) == Success ? value : 0;
}

// Every config of the screen checked one by one, in the host's order.
std::vector<GLXFBConfig> TrueColorWindowConfigs(Display* dpy) {
    std::vector<GLXFBConfig> wanted;
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(dpy, DefaultScreen(dpy), &count);
    for (int i = 0; i < count; ++i) {
        // A config must render RGBA, draw to windows and be usable by X; one lacking any of these
        // is dropped without a look at its visual.
        if (!(ConfigAttribute(dpy, configs[i], GLX_RENDER_TYPE) & GLX_RGBA_BIT) ||
            !(ConfigAttribute(dpy, configs[i], GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ||
            !ConfigAttribute(dpy, configs[i], GLX_X_RENDERABLE))
            continue;
        // Returns an allocated record, which is freed below whether or not the config is kept.
        XVisualInfo* info = glXGetVisualFromFBConfig(dpy, configs[i]);
        if (!info)
            continue;
        if (info->c_class == TrueColor || info->c_class == DirectColor)
            wanted.push_back(configs[i]);
        XFree(info);
    }
    // Releases the array alone; the config handles copied into the result remain usable.
    if (configs)
        XFree(configs);
    return wanted;
}

} // namespace

TEST_F(Wgl, TheFormatsAreTheTrueColorWindowConfigsInTheHostsOrder) {
    Display* dpy = win32::GetDisplay();
    const std::vector<GLXFBConfig> expected = TrueColorWindowConfigs(dpy);
    ASSERT_FALSE(expected.empty());
    const int count = DescribePixelFormat(hDC, 1, 0, nullptr);
    // Fatal, because the loop below indexes expected up to count.
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    for (int i = 0; i < count; ++i) {
        // Formats count from 1 and the vector from 0, so format 1 must be expected[0]. Order
        // matters as well as content, since callers know formats by number.
        const wgl::PixelFormat* format = wgl::FindPixelFormat(i + 1);
        ASSERT_NE(format, nullptr) << i;
        EXPECT_EQ(format->config, expected[static_cast<size_t>(i)]) << "format " << i + 1;
    }
}

TEST_F(Wgl, DescribedFormatsReportTheConfigsAttributes) {
    Display* dpy = win32::GetDisplay();
    // Described one by one before anything reads the whole list.
    const int count = DescribePixelFormat(hDC, 1, 0, nullptr);
    ASSERT_GT(count, 0);
    // Runs from the last format down, so a high number has to work before the lower ones have been
    // described.
    for (int i = count; i >= 1; --i) {
        PIXELFORMATDESCRIPTOR described = {};
        ASSERT_EQ(DescribePixelFormat(hDC, i, sizeof(described), &described), count);
        const GLXFBConfig config = wgl::FindPixelFormat(i)->config;
        EXPECT_EQ(described.cRedBits, ConfigAttribute(dpy, config, GLX_RED_SIZE)) << i;
        EXPECT_EQ(described.cGreenBits, ConfigAttribute(dpy, config, GLX_GREEN_SIZE)) << i;
        EXPECT_EQ(described.cBlueBits, ConfigAttribute(dpy, config, GLX_BLUE_SIZE)) << i;
        EXPECT_EQ(described.cAlphaBits, ConfigAttribute(dpy, config, GLX_ALPHA_SIZE)) << i;
        EXPECT_EQ(described.cDepthBits, ConfigAttribute(dpy, config, GLX_DEPTH_SIZE)) << i;
        EXPECT_EQ(described.cStencilBits, ConfigAttribute(dpy, config, GLX_STENCIL_SIZE)) << i;
        EXPECT_EQ(described.cAccumRedBits, ConfigAttribute(dpy, config, GLX_ACCUM_RED_SIZE)) << i;
        EXPECT_EQ(described.cAccumAlphaBits, ConfigAttribute(dpy, config, GLX_ACCUM_ALPHA_SIZE))
            << i;
        EXPECT_EQ(described.cAuxBuffers, ConfigAttribute(dpy, config, GLX_AUX_BUFFERS)) << i;
        EXPECT_EQ((described.dwFlags & PFD_DOUBLEBUFFER) != 0,
                  ConfigAttribute(dpy, config, GLX_DOUBLEBUFFER) != 0)
            << i;
        EXPECT_EQ((described.dwFlags & PFD_STEREO) != 0,
                  ConfigAttribute(dpy, config, GLX_STEREO) != 0)
            << i;
    }
}

TEST_F(Wgl, TheChosenFormatIsTheFirstWithTheLowestScore) {
    Display* dpy = win32::GetDisplay();
    const int screenDepth = DefaultDepth(dpy, DefaultScreen(dpy));
    // Colour depth decides the first one, which meets formats no request has read yet.
    std::vector<PIXELFORMATDESCRIPTOR> requests = {Request(16, 0, 24, 8)};
    const DWORD base = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    // Five flag sets, four colour depths, two alphas, four depths and two stencils make 320
    // combinations. Each goes in twice, so with the first request there are 641.
    for (DWORD flags : {base | PFD_DOUBLEBUFFER, base, base | PFD_DOUBLEBUFFER_DONTCARE,
                        base | PFD_DOUBLEBUFFER | PFD_DEPTH_DONTCARE, base | PFD_STEREO})
        for (int color : {8, 16, 24, 32})
            for (int alpha : {0, 8})
                for (int depth : {0, 16, 24, 32})
                    for (int stencil : {0, 8}) {
                        PIXELFORMATDESCRIPTOR request =
                            Request(color, alpha, depth, stencil, flags);
                        requests.push_back(request);
                        // Changed after the plain request was copied in, so the same combination
                        // is tried without and with accumulation and auxiliary buffers.
                        request.cAccumBits = 64;
                        request.cAuxBuffers = 1;
                        requests.push_back(request);
                    }
    for (const PIXELFORMATDESCRIPTOR& request : requests) {
        // Chosen before the whole list is read, then compared with a scan of the whole list.
        const int chosen = ChoosePixelFormat(hDC, &request);
        const std::vector<wgl::PixelFormat>& formats = wgl::PixelFormats();
        // Formats count from 1, so 0 means that none fits, which is also what ChoosePixelFormat
        // returns then.
        int expected = 0;
        long bestScore = 0;
        for (size_t i = 0; i < formats.size(); ++i) {
            const long score = wgl::MismatchScore(formats[i], request, screenDepth);
            // A negative score rules a format out. The strict comparison keeps the earliest of
            // equals: scores of 5, 3 and 3 select format 2.
            if (score >= 0 && (!expected || score < bestScore)) {
                expected = static_cast<int>(i) + 1;
                bestScore = score;
            }
        }
        EXPECT_EQ(chosen, expected)
            << "flags " << request.dwFlags << ", colour " << int(request.cColorBits) << ", alpha "
            << int(request.cAlphaBits) << ", depth " << int(request.cDepthBits) << ", stencil "
            << int(request.cStencilBits) << ", accumulation " << int(request.cAccumBits);
    }
}
