// Small files whose headers claim enormous pictures, loaded from the file and from memory
// with the address space capped at a gigabyte above what the process already uses: a reader
// that allocates what the header claims gets an allocation failure instead of the documented
// outcome.

#include "image_fixture.h"

#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define IMAGE_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature. The call sits in a nested #if because a
// preprocessor without that feature could not parse it.
#define IMAGE_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// The same bytes are loaded by file name and from memory; lastLine is the final log line expected
// of each load.
struct Claim {
    const char* what;
    const char* name;
    Bytes file;
    std::string lastLine;
};

void PrintTo(const Claim& c, std::ostream* out) {
    *out << c.what;
}

// Caps the address space for the lifetime of the object.
class AddressSpaceCap {
  public:
    explicit AddressSpaceCap(std::uint64_t extra) {
        // The old limits are kept for the destructor. Only the soft limit is lowered, so raising
        // it again needs no privileges.
        getrlimit(RLIMIT_AS, &saved);
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        // The first number in statm is the process's total virtual size in pages, the quantity
        // RLIMIT_AS restricts.
        statm >> pages;
        rlimit capped = saved;
        capped.rlim_cur = pages * std::uint64_t(sysconf(_SC_PAGESIZE)) + extra;
        // Stays false if the limit could not be set; the test checks it, since without a cap it
        // would prove nothing.
        active = setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &saved); }
    bool active = false;

  private:
    rlimit saved{};
};

class BoundTest : public ImageTest, public ::testing::WithParamInterface<Claim> {};

TEST_P(BoundTest, TinyFileClaimingAHugePictureCostsLittle) {
#ifdef IMAGE_TEST_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves more address space than the cap allows";
#endif
    const Claim& c = GetParam();
    WriteFile(c.name, c.file);
    IMAGE image, fromMemory;
    // Declared outside the block so that the checks and the log reading run after the cap is
    // lifted.
    bool loaded, loadedFromMemory;
    {
        AddressSpaceCap cap(std::uint64_t(1) << 30);
        ASSERT_TRUE(cap.active);
        loaded = image.Load(c.name);
        loadedFromMemory = fromMemory.Load(ByteSource(c.name, c.file.data(), c.file.size()));
    }
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(loadedFromMemory);
    const std::vector<std::string> lines = LogLines();
    // Both loads write to one log, file first, so its two halves must be identical.
    ASSERT_EQ(lines.size() % 2, 0u);
    const std::vector<std::string> firstHalf(lines.begin(), lines.begin() + lines.size() / 2);
    EXPECT_EQ(firstHalf.back(), c.lastLine);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + lines.size() / 2, lines.end()), firstHalf);
}

// Bytes 12 to 15 claim 65535 x 65535 pixels, about 17 GB at 32 bits. Type 1 also gets a colour map
// of 256 entries (low byte 0, high byte 1) of 24 bits, hence 768 bytes.
Bytes Tga(std::uint8_t type, std::uint8_t depth, const Bytes& data) {
    Bytes file = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, depth, 0};
    if (type == 1) {
        file[1] = 1, file[6] = 1, file[7] = 24;
        Append(file, Bytes(768, 0));
    }
    Append(file, data);
    return file;
}

// At 40000 x 40000 the 8-bit indices alone take 1,600,000,000 bytes, above the one-gigabyte
// allowance.
Bytes Bmp(std::uint16_t bitCount, std::uint32_t compression, const Bytes& data) {
    Bytes file = {'B', 'M'};
    Put32(file, 10, 54 + (bitCount == 8 ? 1024 : 0));
    Put32(file, 14, 40);
    Put32(file, 18, 40000);
    Put32(file, 22, 40000);
    Put16(file, 28, bitCount);
    Put32(file, 30, compression);
    // The last field written ends at byte 34; this completes the 54 header bytes before palette or
    // pixels follow.
    file.resize(54, 0);
    if (bitCount == 8)
        Append(file, Bytes(1024, 0));
    Append(file, data);
    return file;
}

// The largest coordinates are 65534 with minimums of 0, so each side is 65535 and the product is
// the 4294836225 in the expected message. The byte 12 introduces the 256-colour palette that ends
// the file.
Bytes Pcx() {
    Bytes file(128, 0);
    file[0] = 10, file[1] = 5;
    Put16(file, 8, 65534);
    Put16(file, 10, 65534);
    Append(file, {0xFF, 0x01, 0xFF, 0x01});
    file.push_back(12);
    Append(file, Bytes(768, 0));
    return file;
}

// The true-colour TGA cases must stop because their data runs out, the others because the picture
// cannot be allocated.
INSTANTIATE_TEST_SUITE_P(
    Claims, BoundTest,
    ::testing::Values(Claim{"uncompressed TGA", "a.tga", Tga(2, 32, Bytes(100, 1)),
                            "<!> Could not read a.tga image data"},
                      Claim{"RLE TGA", "a.tga", Tga(10, 32, {0xFF, 1, 2, 3, 4, 0xFF, 1, 2, 3, 4}),
                            "<!> Could not read RLE chunk header"},
                      Claim{"colour-mapped TGA", "a.tga", Tga(1, 8, Bytes(100, 1)),
                            "<!> Unable to allocate memory for indices"},
                      Claim{"24-bit BMP", "a.bmp", Bmp(24, 0, Bytes(100, 1)),
                            "<!> Unable to allocate memory for a.bmp"},
                      Claim{"8-bit BMP", "a.bmp", Bmp(8, 0, Bytes(100, 1)),
                            "<!> Unable to allocate memory for indices"},
                      Claim{"run-length BMP", "a.bmp", Bmp(8, 1, {0xFF, 1, 0xFF, 1, 0, 1}),
                            "<!> Unable to allocate memory for indices"},
                      Claim{"PCX", "a.pcx", Pcx(),
                            "<!> Unable to allocate 4294836225 bytes for the image data of a.pcx"}),
    [](const auto& info) { return Named(info.param.what); });

} // namespace
