#pragma once

// Pixel formats and font lookup of the WGL layer, shared with its tests.

#include <windows.h>

#include <GL/glx.h>

#include <string>
#include <vector>

namespace wgl {

struct PixelFormat {
    GLXFBConfig config = nullptr;
    Visual* visual = nullptr;
    int visualDepth = 0;
    unsigned long redMask = 0, greenMask = 0, blueMask = 0;
    int red = 0, green = 0, blue = 0, alpha = 0;
    int depth = 0, stencil = 0;
    int accumRed = 0, accumGreen = 0, accumBlue = 0, accumAlpha = 0;
    int auxBuffers = 0;
    int samples = 0;
    bool doubleBuffer = false;
    bool stereo = false;
    bool slow = false;
};

// The formats of the default screen, in the order of their 1-based indices.
const std::vector<PixelFormat>& PixelFormats();
const PixelFormat* FindPixelFormat(int index);
// The score that ChoosePixelFormat minimises; negative when the format cannot serve the request.
long MismatchScore(const PixelFormat& format, const PIXELFORMATDESCRIPTOR& request,
                   int screenDepth);
PIXELFORMATDESCRIPTOR Describe(const PixelFormat& format);

// The font file that fontconfig picks for the font selected into a DC, and the pixel size asked
// for.
struct FontChoice {
    std::string file;
    int index = 0;
    bool found = false;
};
FontChoice ChooseFontFile(const std::string& faceName, int weight, bool italic,
                          DWORD pitchAndFamily, int pixelSize);

} // namespace wgl
