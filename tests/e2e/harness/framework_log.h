#pragma once

// What the framework writes to "Error Log.txt" in every run that gets its window and context
// up: from registering the window class to creating the font, and from releasing the context
// to the end. The size and the bit counts are given as they are to stand in the log ("640,
// 480"; a test that does not know the bits gives a pattern).

#include <initializer_list>
#include <string>
#include <vector>

namespace e2e {

inline std::vector<std::string> StartUpLog(const std::string& size, const std::string& colourBits,
                                           const std::string& depthBits,
                                           const std::string& stencilBits) {
    return {"<-> Window Class Registered",
            "<-> Window Created.",
            "<-> DC Created",
            "<-> Pixel Format Found.",
            "<-> Pixel Format set.",
            "<-> GL Rendering Context Created.",
            "<-> GL Rendering Context Activated.",
            "",
            "<-> Window Size: (" + size + ")",
            "<-> Color Buffer Bits (R, G, B, A): (" + colourBits + ")",
            "<-> Depth Buffer Bits: " + depthBits,
            "<-> Stencil Buffer Bits: " + stencilBits,
            "",
            "<-> Window Created!",
            "",
            "<-> Font created successfully."};
}

inline const std::vector<std::string> kShutDownLog = {"",
                                                      "<-> DC and RC released.",
                                                      "<-> Rendering Context Released.",
                                                      "<-> Device Context Released.",
                                                      "<-> hWnd released.",
                                                      "<-> Class unregistered.",
                                                      "<-> Exiting..."};

// The parts one after the other.
inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace e2e
