/*
 * Maps the GLX framebuffer configs of the default X screen to numbered Win32 pixel formats and
 * answers the choose, describe and set calls from that list. The list is built on first use with
 * visuals only, and GLX attributes are then fetched in groups as callers need them and kept for
 * later calls. Choosing scores each usable format against the request and returns the lowest;
 * describing turns one entry into a descriptor; setting re-creates the window with the entry's
 * visual. The format numbers are 1-based positions in the shared list, so its order must not
 * change once a number has been handed out.
 */
#include "wgl_state.h"

#include "x11_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace wgl {
namespace {

// A failed query gives 0, so the format then counts as lacking that feature or having no bits of
// that kind.
int Attribute(Display* dpy, GLXFBConfig config, int attribute) {
    int value = 0;
    if (glXGetFBConfigAttrib(dpy, config, attribute, &value) != Success)
        return 0;
    return value;
}

// Each pass clears the lowest set bit, so the loop runs once per set bit: 0xF0 takes four passes.
int BitCount(unsigned long mask) {
    int count = 0;
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

int Shift(unsigned long mask) {
    // An empty mask has no lowest set bit, and the loop below would never end on it.
    if (!mask)
        return 0;
    // Counts the zero bits below the channel: 0xFF00 gives 8.
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

namespace {

// What of a format's attributes has been read from the host. Reading costs one call per attribute,
// each of which walks the host's whole config list, so formats are read only as far as needed.
enum : unsigned char {
    // Each value is one bit, so several groups can be requested or recorded in a single byte;
    // kAllRead is the four together.
    kDoubleBufferRead = 1,
    kStereoRead = 2,
    kSizesRead = 4,
    kRestRead = 8,
    kAllRead = 15
};

// Filled once by Listed and not resized afterwards, which keeps the references and pointers handed
// out by Read and FindPixelFormat valid. Entry i is the format numbered i + 1.
std::vector<PixelFormat> formats;
// Runs parallel to formats: entry i holds the k...Read bits of the groups already fetched for
// format i.
std::vector<unsigned char> formatsRead;

// The configs that can serve a window, in the host's own order (glXChooseFBConfig sorts, which
// would change the numbering and which format wins a tie).
std::vector<GLXFBConfig> WindowConfigs(Display* dpy, int screen) {
    // GLX_DONT_CARE is an unsigned constant too large for int, so without the cast it could not
    // stand in the braced int array below.
    const int dontCare = static_cast<int>(GLX_DONT_CARE);
    // Serves only as a membership test; the order comes from glXGetFBConfigs further down.
    std::unordered_set<GLXFBConfig> wanted;
    for (const int visualType : {GLX_TRUE_COLOR, GLX_DIRECT_COLOR}) {
        // The rest are left open: glXChooseFBConfig's defaults would drop stereo and other configs.
        // clang-format off
        const int attributes[] = {
            GLX_RENDER_TYPE, GLX_RGBA_BIT,
            GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
            GLX_X_RENDERABLE, True,
            GLX_X_VISUAL_TYPE, visualType,
            GLX_DOUBLEBUFFER, dontCare,
            GLX_STEREO, dontCare,
            GLX_CONFIG_CAVEAT, dontCare,
            GLX_TRANSPARENT_TYPE, dontCare,
            None};
        // clang-format on
        int count = 0;
        // The visual type attribute takes a single value, so true colour and direct colour need a
        // call each, and the set merges the results.
        GLXFBConfig* chosen = glXChooseFBConfig(dpy, screen, attributes, &count);
        for (int i = 0; i < count; ++i)
            wanted.insert(chosen[i]);
        // Frees just the array; the config handles copied out of it stay usable.
        if (chosen)
            XFree(chosen);
    }
    std::vector<GLXFBConfig> ordered;
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(dpy, screen, &count);
    for (int i = 0; i < count; ++i)
        if (wanted.count(configs[i]))
            ordered.push_back(configs[i]);
    if (configs)
        XFree(configs);
    return ordered;
}

// The formats with their visuals; the GLX attributes are read by Read.
const std::vector<PixelFormat>& Listed() {
    static bool listed = false;
    Display* dpy = win32::GetDisplay();
    // Without a display the flag stays unset and the empty list is returned.
    if (listed || !dpy)
        return formats;
    listed = true;
    for (GLXFBConfig config : WindowConfigs(dpy, DefaultScreen(dpy))) {
        XVisualInfo* info = glXGetVisualFromFBConfig(dpy, config);
        // A config without an X visual cannot be used to create a window, so it gets no number.
        if (!info)
            continue;
        // Taken before info is freed. The Visual that info points to belongs to the display and
        // outlives the XFree below.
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
        formats.push_back(format);
    }
    // Zero marks every group of every format as unread.
    formatsRead.assign(formats.size(), 0);
    return formats;
}

// Reads the attributes in `what` of format `i` (0-based) that have not been read yet.
const PixelFormat& Read(size_t i, unsigned char what) {
    PixelFormat& format = formats[i];
    unsigned char& read = formatsRead[i];
    // Keeps just the requested bits that are not yet recorded: asking for 15 when 5 is recorded
    // leaves 10, the stereo and rest groups.
    const unsigned char missing = static_cast<unsigned char>(what & ~read);
    if (!missing)
        return format;
    Display* dpy = win32::GetDisplay();
    const GLXFBConfig config = format.config;
    if (missing & kDoubleBufferRead)
        format.doubleBuffer = Attribute(dpy, config, GLX_DOUBLEBUFFER) != 0;
    if (missing & kStereoRead)
        format.stereo = Attribute(dpy, config, GLX_STEREO) != 0;
    if (missing & kSizesRead) {
        format.alpha = Attribute(dpy, config, GLX_ALPHA_SIZE);
        format.depth = Attribute(dpy, config, GLX_DEPTH_SIZE);
        format.stencil = Attribute(dpy, config, GLX_STENCIL_SIZE);
    }
    if (missing & kRestRead) {
        format.red = Attribute(dpy, config, GLX_RED_SIZE);
        format.green = Attribute(dpy, config, GLX_GREEN_SIZE);
        format.blue = Attribute(dpy, config, GLX_BLUE_SIZE);
        format.accumRed = Attribute(dpy, config, GLX_ACCUM_RED_SIZE);
        format.accumGreen = Attribute(dpy, config, GLX_ACCUM_GREEN_SIZE);
        format.accumBlue = Attribute(dpy, config, GLX_ACCUM_BLUE_SIZE);
        format.accumAlpha = Attribute(dpy, config, GLX_ACCUM_ALPHA_SIZE);
        format.auxBuffers = Attribute(dpy, config, GLX_AUX_BUFFERS);
        format.samples = Attribute(dpy, config, GLX_SAMPLES);
        format.slow = Attribute(dpy, config, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
    }
    // Recorded even if a query failed, so the 0 that Attribute gave is kept and not asked for
    // again.
    read |= missing;
    return format;
}

bool RequiresStereo(const PIXELFORMATDESCRIPTOR& request) {
    // The don't-care flag wins when a request sets both.
    return (request.dwFlags & PFD_STEREO) && !(request.dwFlags & PFD_STEREO_DONTCARE);
}

bool RequiresDoubleBuffer(const PIXELFORMATDESCRIPTOR& request) {
    return (request.dwFlags & PFD_DOUBLEBUFFER) && !(request.dwFlags & PFD_DOUBLEBUFFER_DONTCARE);
}

// False when the format cannot serve the request whatever its other attributes; needs only the
// buffer flags.
bool CanServe(const PixelFormat& format, const PIXELFORMATDESCRIPTOR& request) {
    // WindowConfigs asks for RGBA configs only, so a colour-index request matches nothing in the
    // list.
    if (request.iPixelType != PFD_TYPE_RGBA)
        return false;
    if (RequiresStereo(request) && !format.stereo)
        return false;
    if (RequiresDoubleBuffer(request) && !format.doubleBuffer)
        return false;
    return true;
}

// MismatchScore's terms, grouped by the attributes they need (kDoubleBufferRead, kSizesRead,
// kRestRead) so that ChoosePixelFormat can stop reading a format once it cannot beat the best so
// far: no term is negative. Each term outweighs the ones below it.
long BufferTerm(const PixelFormat& format, const PIXELFORMATDESCRIPTOR& request) {
    const DWORD flags = request.dwFlags;
    // Applies to a request for single buffering: a double-buffered format stays eligible but costs
    // 10000000. The opposite mismatch is refused by CanServe.
    if (!(flags & PFD_DOUBLEBUFFER_DONTCARE) && !(flags & PFD_DOUBLEBUFFER) && format.doubleBuffer)
        return 10000000;
    return 0;
}

long SizeTerms(const PixelFormat& format, const PIXELFORMATDESCRIPTOR& request, int screenDepth) {
    long score = 0;
    if (request.cAlphaBits > 0 && format.alpha == 0)
        score += 1000000;
    // Missing bits cost far more than surplus ones. For a request of 24 depth bits, a 16-bit
    // format adds 800000 and a 32-bit one adds 80. With the don't-care flag depth adds nothing.
    if (!(request.dwFlags & PFD_DEPTH_DONTCARE)) {
        if (format.depth < request.cDepthBits)
            score += 100000L * (request.cDepthBits - format.depth);
        else
            score += 10L * (format.depth - request.cDepthBits);
    }
    // Stencil has no don't-care case: a request for 0 bits still adds 40 to a format with 8.
    if (format.stencil < request.cStencilBits)
        score += 100000L * (request.cStencilBits - format.stencil);
    else
        score += 5L * (format.stencil - request.cStencilBits);
    if (request.cAlphaBits == 0 && format.alpha > 0)
        score += 1;
    // A small preference for the screen's own depth, less than the 5 that one surplus stencil bit
    // costs.
    if (format.visualDepth != screenDepth)
        score += 3;
    return score;
}

long RestTerms(const PixelFormat& format, const PIXELFORMATDESCRIPTOR& request) {
    long score = 0;
    // Alpha is part of the sum, so a request for 24 colour bits costs an 8/8/8/8 format 8000 and
    // an 8/8/8/0 format nothing.
    const int colorBits = format.red + format.green + format.blue + format.alpha;
    score += 1000L * std::abs(colorBits - static_cast<int>(request.cColorBits));
    const int accum = format.accumRed + format.accumGreen + format.accumBlue + format.accumAlpha;
    score += std::abs(accum - static_cast<int>(request.cAccumBits));
    score += std::abs(format.auxBuffers - static_cast<int>(request.cAuxBuffers));
    if (format.samples > 0)
        score += 500;
    if (format.slow)
        score += 2000;
    return score;
}

} // namespace

// Reads every group of every format, the costly path that ChoosePixelFormat avoids.
const std::vector<PixelFormat>& PixelFormats() {
    Listed();
    for (size_t i = 0; i < formats.size(); ++i)
        Read(i, kAllRead);
    return formats;
}

const PixelFormat* FindPixelFormat(int index) {
    const std::vector<PixelFormat>& listed = Listed();
    // Numbers start at 1, so 0, the result of a failed choice, is rejected here as well.
    if (index < 1 || index > static_cast<int>(listed.size()))
        return nullptr;
    return &Read(static_cast<size_t>(index - 1), kAllRead);
}

// Works on the values already in format and fetches nothing, so all groups must have been read.
// The -1 cannot be confused with a score, since no term is negative.
long MismatchScore(const PixelFormat& format, const PIXELFORMATDESCRIPTOR& request,
                   int screenDepth) {
    if (!CanServe(format, request))
        return -1;
    return BufferTerm(format, request) + SizeTerms(format, request, screenDepth) +
           RestTerms(format, request);
}

// Expects a fully read format; a group not yet read would show up as zeros and false flags.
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
        // Counts the positions up to the highest colour bit: masks that together cover 0xFFFFFF
        // give 24, the first bit above them.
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

namespace {

// The cause of a failed choice, on standard error once: the window's failure line in a program's
// own log cannot name it.
void SayWhyNoFormat(Display* dpy, bool noneListed, const PIXELFORMATDESCRIPTOR& request) {
    static bool said = false;
    if (said)
        return;
    said = true;
    const char* name = DisplayString(dpy);
    int errorBase = 0, eventBase = 0;
    // The extension is queried only when the list is empty, to tell a server without GLX from one
    // whose configs were all filtered out.
    if (noneListed && !glXQueryExtension(dpy, &errorBase, &eventBase))
        std::fprintf(stderr, "The X display \"%s\" has no GLX extension\n", name);
    else if (noneListed)
        std::fprintf(stderr, "The X display \"%s\" offers no true-colour GLX visual for a window\n",
                     name);
    else
        std::fprintf(stderr, "The X display \"%s\" offers no %s%s%s GLX visual for a window\n",
                     name, RequiresDoubleBuffer(request) ? "double-buffered " : "",
                     RequiresStereo(request) ? "stereo " : "",
                     request.iPixelType == PFD_TYPE_RGBA ? "RGBA" : "colour-index");
    std::fflush(stderr);
}

} // namespace

} // namespace wgl

using namespace wgl;

int WINAPI ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* descriptor) {
    // Asked before the arguments are checked, so a call with bad arguments also counts as a use of
    // the name.
    if (win32::ShouldFail("ChoosePixelFormat"))
        return 0;
    Display* dpy = win32::GetDisplay();
    if (!descriptor || !dpy || !win32::FindDC(hDC))
        return 0;
    const int screenDepth = DefaultDepth(dpy, DefaultScreen(dpy));
    const std::vector<PixelFormat>& listed = Listed();
    // Stereo is fetched only if the request demands it, as CanServe does not look at it otherwise.
    const unsigned char flags = static_cast<unsigned char>(
        kDoubleBufferRead | (RequiresStereo(*descriptor) ? kStereoRead : 0));
    int best = 0;
    long bestScore = 0;
    // The first format with the lowest score wins, so a later one must score strictly lower.
    for (size_t i = 0; i < listed.size(); ++i) {
        // Refers to the stored entry, so the later Read calls fill in this same object.
        const PixelFormat& format = Read(i, flags);
        if (!CanServe(format, *descriptor))
            continue;
        long score = BufferTerm(format, *descriptor);
        // Terms only add, so a partial score that already reaches the best cannot win and the
        // remaining groups stay unread. Testing best first lets the first usable format through
        // while bestScore is still its initial 0.
        if (best && score >= bestScore)
            continue;
        score += SizeTerms(Read(i, kSizesRead), *descriptor, screenDepth);
        if (best && score >= bestScore)
            continue;
        score += RestTerms(Read(i, kRestRead), *descriptor);
        if (!best || score < bestScore) {
            best = static_cast<int>(i) + 1;
            bestScore = score;
        }
    }
    if (!best)
        SayWhyNoFormat(dpy, listed.empty(), *descriptor);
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
        // Copies no more than the caller's stated size, so a smaller buffer receives only the
        // leading fields.
        std::memcpy(descriptor, &described, bytes < sizeof(described) ? bytes : sizeof(described));
    }
    // The count is also the highest valid number, which lets a caller pass a null descriptor with
    // format 1 to learn how many there are.
    return static_cast<int>(Listed().size());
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
    // Stored only after the window was re-created, so a failed attempt leaves the DC without a
    // format and a later call may try again.
    dc->pixelFormat = format;
    win32::MapIfWanted(window);
    return TRUE;
}
