/*
 * Runs each fuzz input through the shared image body as a file named input.bmp.
 */
#include "image_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image_fuzz::EnterScratchDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return image_fuzz::Run(data, size, "bmp");
}
