#include "wgl_state.h"

#include "x11_state.h"

#include <cstdlib>
#include <cstring>

namespace wgl {
namespace {

int Attribute(Display* dpy, GLXFBConfig config, int attribute) {
    int value = 0;
    if (glXGetFBConfigAttrib(dpy, config, attribute, &value) != Success)
        return 0;
    return value;
}

int BitCount(unsigned long mask) {
    int count = 0;
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

int Shift(unsigned long mask) {
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

const std::vector<PixelFormat>& PixelFormats() {
    static std::vector<PixelFormat> formats;
    static bool listed = false;
    Display* dpy = win32::GetDisplay();
    if (listed || !dpy)
        return formats;
    listed = true;
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(dpy, DefaultScreen(dpy), &count);
    for (int i = 0; i < count; ++i) {
        GLXFBConfig config = configs[i];
        if (!(Attribute(dpy, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) ||
            !(Attribute(dpy, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ||
            !Attribute(dpy, config, GLX_X_RENDERABLE))
            continue;
        XVisualInfo* info = glXGetVisualFromFBConfig(dpy, config);
        if (!info)
            continue;
        const bool trueColor = info->c_class == TrueColor || info->c_class == DirectColor;
        PixelFormat format;
        format.config = config;
        format.visual = info->visual;
        format.visualDepth = info->depth;
        format.redMask = info->red_mask;
        format.greenMask = info->green_mask;
        format.blueMask = info->blue_mask;
        XFree(info);
        if (!trueColor)
            continue;
        format.red = Attribute(dpy, config, GLX_RED_SIZE);
        format.green = Attribute(dpy, config, GLX_GREEN_SIZE);
        format.blue = Attribute(dpy, config, GLX_BLUE_SIZE);
        format.alpha = Attribute(dpy, config, GLX_ALPHA_SIZE);
        format.depth = Attribute(dpy, config, GLX_DEPTH_SIZE);
        format.stencil = Attribute(dpy, config, GLX_STENCIL_SIZE);
        format.accumRed = Attribute(dpy, config, GLX_ACCUM_RED_SIZE);
        format.accumGreen = Attribute(dpy, config, GLX_ACCUM_GREEN_SIZE);
        format.accumBlue = Attribute(dpy, config, GLX_ACCUM_BLUE_SIZE);
        format.accumAlpha = Attribute(dpy, config, GLX_ACCUM_ALPHA_SIZE);
        format.auxBuffers = Attribute(dpy, config, GLX_AUX_BUFFERS);
        format.samples = Attribute(dpy, config, GLX_SAMPLES);
        format.doubleBuffer = Attribute(dpy, config, GLX_DOUBLEBUFFER) != 0;
        format.stereo = Attribute(dpy, config, GLX_STEREO) != 0;
        format.slow = Attribute(dpy, config, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
        formats.push_back(format);
    }
    if (configs)
        XFree(configs);
    return formats;
}

const PixelFormat* FindPixelFormat(int index) {
    const std::vector<PixelFormat>& formats = PixelFormats();
    if (index < 1 || index > static_cast<int>(formats.size()))
        return nullptr;
    return &formats[static_cast<size_t>(index - 1)];
}

long MismatchScore(const PixelFormat& format, const PIXELFORMATDESCRIPTOR& request,
                   int screenDepth) {
    if (request.iPixelType != PFD_TYPE_RGBA)
        return -1;
    const DWORD flags = request.dwFlags;
    if ((flags & PFD_STEREO) && !(flags & PFD_STEREO_DONTCARE) && !format.stereo)
        return -1;
    if ((flags & PFD_DOUBLEBUFFER) && !(flags & PFD_DOUBLEBUFFER_DONTCARE) && !format.doubleBuffer)
        return -1;
    long score = 0;
    // Each term outweighs the ones below it.
    if (!(flags & PFD_DOUBLEBUFFER_DONTCARE) && !(flags & PFD_DOUBLEBUFFER) && format.doubleBuffer)
        score += 10000000;
    if (request.cAlphaBits > 0 && format.alpha == 0)
        score += 1000000;
    if (!(flags & PFD_DEPTH_DONTCARE)) {
        if (format.depth < request.cDepthBits)
            score += 100000L * (request.cDepthBits - format.depth);
        else
            score += 10L * (format.depth - request.cDepthBits);
    }
    if (format.stencil < request.cStencilBits)
        score += 100000L * (request.cStencilBits - format.stencil);
    else
        score += 5L * (format.stencil - request.cStencilBits);
    const int colorBits = format.red + format.green + format.blue + format.alpha;
    score += 1000L * std::abs(colorBits - static_cast<int>(request.cColorBits));
    if (request.cAlphaBits == 0 && format.alpha > 0)
        score += 1;
    const int accum = format.accumRed + format.accumGreen + format.accumBlue + format.accumAlpha;
    score += std::abs(accum - static_cast<int>(request.cAccumBits));
    score += std::abs(format.auxBuffers - static_cast<int>(request.cAuxBuffers));
    if (format.samples > 0)
        score += 500;
    if (format.slow)
        score += 2000;
    if (format.visualDepth != screenDepth)
        score += 3;
    return score;
}

PIXELFORMATDESCRIPTOR Describe(const PixelFormat& format) {
    PIXELFORMATDESCRIPTOR pfd;
    std::memset(&pfd, 0, sizeof(pfd));
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if (format.doubleBuffer)
        pfd.dwFlags |= PFD_DOUBLEBUFFER;
    if (format.stereo)
        pfd.dwFlags |= PFD_STEREO;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<BYTE>(format.red + format.green + format.blue + format.alpha);
    pfd.cRedBits = static_cast<BYTE>(format.red);
    pfd.cRedShift = static_cast<BYTE>(Shift(format.redMask));
    pfd.cGreenBits = static_cast<BYTE>(format.green);
    pfd.cGreenShift = static_cast<BYTE>(Shift(format.greenMask));
    pfd.cBlueBits = static_cast<BYTE>(format.blue);
    pfd.cBlueShift = static_cast<BYTE>(Shift(format.blueMask));
    pfd.cAlphaBits = static_cast<BYTE>(format.alpha);
    if (format.alpha > 0) {
        // Alpha sits above the colour channels in the pixel.
        const unsigned long colorMask = format.redMask | format.greenMask | format.blueMask;
        int top = 0;
        for (unsigned long mask = colorMask; mask; mask >>= 1)
            ++top;
        pfd.cAlphaShift = static_cast<BYTE>(BitCount(colorMask) ? top : 0);
    }
    pfd.cAccumRedBits = static_cast<BYTE>(format.accumRed);
    pfd.cAccumGreenBits = static_cast<BYTE>(format.accumGreen);
    pfd.cAccumBlueBits = static_cast<BYTE>(format.accumBlue);
    pfd.cAccumAlphaBits = static_cast<BYTE>(format.accumAlpha);
    pfd.cAccumBits = static_cast<BYTE>(format.accumRed + format.accumGreen + format.accumBlue +
                                       format.accumAlpha);
    pfd.cDepthBits = static_cast<BYTE>(format.depth);
    pfd.cStencilBits = static_cast<BYTE>(format.stencil);
    pfd.cAuxBuffers = static_cast<BYTE>(format.auxBuffers);
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

} // namespace wgl

using namespace wgl;

int WINAPI ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* descriptor) {
    if (win32::ShouldFail("ChoosePixelFormat"))
        return 0;
    Display* dpy = win32::GetDisplay();
    if (!descriptor || !dpy || !win32::FindDC(hDC))
        return 0;
    const int screenDepth = DefaultDepth(dpy, DefaultScreen(dpy));
    const std::vector<PixelFormat>& formats = PixelFormats();
    int best = 0;
    long bestScore = 0;
    for (size_t i = 0; i < formats.size(); ++i) {
        const long score = MismatchScore(formats[i], *descriptor, screenDepth);
        if (score < 0)
            continue;
        if (!best || score < bestScore) {
            best = static_cast<int>(i) + 1;
            bestScore = score;
        }
    }
    return best;
}

int WINAPI DescribePixelFormat(HDC hDC, int format, UINT bytes, PIXELFORMATDESCRIPTOR* descriptor) {
    if (!win32::FindDC(hDC))
        return 0;
    const PixelFormat* chosen = FindPixelFormat(format);
    if (!chosen)
        return 0;
    if (descriptor) {
        const PIXELFORMATDESCRIPTOR described = Describe(*chosen);
        std::memcpy(descriptor, &described, bytes < sizeof(described) ? bytes : sizeof(described));
    }
    return static_cast<int>(PixelFormats().size());
}

BOOL WINAPI SetPixelFormat(HDC hDC, int format, const PIXELFORMATDESCRIPTOR*) {
    if (win32::ShouldFail("SetPixelFormat"))
        return FALSE;
    win32::DeviceContext* dc = win32::FindDC(hDC);
    const PixelFormat* chosen = FindPixelFormat(format);
    if (!dc || !chosen)
        return FALSE;
    // A window's pixel format is set once.
    if (dc->pixelFormat)
        return dc->pixelFormat == format ? TRUE : FALSE;
    win32::WindowObject* window = win32::FindWindow(dc->window);
    if (!window || !win32::RecreateXWindow(window, chosen->visual, chosen->visualDepth))
        return FALSE;
    dc->pixelFormat = format;
    win32::MapIfWanted(window);
    return TRUE;
}
