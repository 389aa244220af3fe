/*
 * Converts code page 1252 text to UTF-8: each byte is mapped to its code point, which is then
 * written as one, two or three bytes.
 */
#include "x11_state.h"

namespace win32 {

uint32_t UnicodeFromAnsi(unsigned char c) {
    // Code page 1252 differs from Latin-1 only in 0x80-0x9F; its five holes map to themselves.
    static const uint16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (c >= 0x80 && c <= 0x9F)
        return high[c - 0x80];
    return c;
}

std::string Utf8FromAnsi(const char* text) {
    std::string out;
    if (!text)
        return out;
    // Read as unsigned, since a plain char may be negative from 0x80 up.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const uint32_t code = UnicodeFromAnsi(*p);
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // The table reaches past 0x7FF: byte 0x80 becomes 0x20AC, written E2 82 AC. No entry
            // exceeds 0xFFFF, so three bytes suffice.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

} // namespace win32
