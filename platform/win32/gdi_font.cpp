/*
 * Keeps the fonts made by CreateFontA in a table keyed by handle value, while each device context
 * records the one selected into it. The system font lives outside the table under a fixed handle,
 * and a context stores null for it; SelectObject and SelectedFont translate between the two forms.
 * DeleteObject refuses a font that is still selected, so that a context's handle keeps resolving.
 */
#include "x11_state.h"

#include <unordered_map>

namespace win32 {
namespace {

std::unordered_map<uintptr_t, FontRequest> fonts;

// The font a device context starts with.
const FontRequest& SystemFont() {
    static FontRequest font = [] {
        FontRequest request;
        request.height = 16;
        request.weight = FW_BOLD;
        request.faceName = "System";
        return request;
    }();
    return font;
}
const uintptr_t systemFontHandle = 0x7E000010;

} // namespace

const FontRequest* FindFont(HGDIOBJ object) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(object);
    if (value == systemFontHandle)
        return &SystemFont();
    auto found = fonts.find(value);
    // The pointer survives later insertions, because unordered_map does not move its elements when
    // it rehashes; erasing this font ends it.
    return found == fonts.end() ? nullptr : &found->second;
}

// Null is returned only for an unknown device context.
const FontRequest* SelectedFont(HDC hDC) {
    DeviceContext* dc = FindDC(hDC);
    if (!dc)
        return nullptr;
    const FontRequest* font = FindFont(dc->font);
    return font ? font : &SystemFont();
}

} // namespace win32

using namespace win32;

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName) {
    if (ShouldFail("CreateFontA"))
        return nullptr;
    FontRequest request;
    request.height = height;
    request.width = width;
    request.escapement = escapement;
    request.orientation = orientation;
    request.weight = weight;
    request.italic = italic != 0;
    request.underline = underline != 0;
    request.strikeOut = strikeOut != 0;
    request.charSet = charSet;
    request.outPrecision = outPrecision;
    request.clipPrecision = clipPrecision;
    request.quality = quality;
    request.pitchAndFamily = pitchAndFamily;
    // Face names are at most 31 characters, as in LOGFONT.
    if (faceName)
        request.faceName = std::string(faceName).substr(0, 31);
    const uintptr_t handle = NewHandleValue();
    fonts.emplace(handle, std::move(request));
    return reinterpret_cast<HFONT>(handle);
}

HGDIOBJ WINAPI SelectObject(HDC hDC, HGDIOBJ object) {
    DeviceContext* dc = FindDC(hDC);
    // Only fonts can be selected; with another object the context stays unchanged.
    if (!dc || !FindFont(object))
        return nullptr;
    // The caller gets a usable handle even for the initial font, so passing it back later restores
    // the null form.
    HGDIOBJ previous = dc->font ? dc->font : reinterpret_cast<HGDIOBJ>(systemFontHandle);
    dc->font = reinterpret_cast<uintptr_t>(object) == systemFontHandle ? nullptr : object;
    return previous;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(object);
    if (value == systemFontHandle)
        return TRUE;
    if (!fonts.count(value) || SelectedInAnyDC(object))
        return FALSE;
    fonts.erase(value);
    return TRUE;
}
