// Reading from memory goes through the same readers as reading a file: every fuzz seed (good
// pictures and the broken files the fuzzers found) gives the same log, record and pixels
// either way.

#include "image_fixture.h"

#include <algorithm>
#include <filesystem>

namespace {

struct Kind {
    const char* ending;
};

void PrintTo(const Kind& c, std::ostream* out) {
    *out << c.ending;
}

struct Outcome {
    bool loaded;
    std::vector<std::string> lines;
    Record record;
    std::uint64_t rowLength;
    Bytes pixels;
};

class MemoryTest : public ImageTest, public ::testing::WithParamInterface<Kind> {
  protected:
    Outcome LoadAndLook(const ByteSource& source) {
        ClearLog();
        IMAGE image;
        Outcome outcome{image.Load(source), {}, {}, 0, {}};
        outcome.lines = LogLines();
        outcome.record = RecordOf(image);
        outcome.rowLength = image.rowLength;
        outcome.pixels = Pixels(image, image.rowLength * image.height);
        return outcome;
    }
};

TEST_P(MemoryTest, EverySeedReadsFromMemoryAsFromItsFile) {
    const std::string ending = GetParam().ending;
    const std::filesystem::path seeds =
        std::filesystem::path(IMAGE_FUZZ_DIR) / ("image_" + ending) / "seeds";
    std::vector<Bytes> inputs = {Bytes()};
    for (const auto& entry : std::filesystem::directory_iterator(seeds))
        inputs.push_back(ReadFile(entry.path().string()));
    ASSERT_GT(inputs.size(), 10u);

    const std::string name = "x." + ending;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "input " << i << ", " << inputs[i].size() << " bytes");
        WriteFile(name, inputs[i]);
        const Outcome fromFile = LoadAndLook(name.c_str());
        // A reader that opened the named file instead of reading memory would now fail.
        std::filesystem::remove(name);
        const Outcome fromMemory =
            LoadAndLook(ByteSource(name.c_str(), inputs[i].data(), inputs[i].size()));
        EXPECT_EQ(fromMemory.loaded, fromFile.loaded);
        EXPECT_EQ(fromMemory.lines, fromFile.lines);
        EXPECT_EQ(fromMemory.record, fromFile.record);
        EXPECT_EQ(fromMemory.rowLength, fromFile.rowLength);
        EXPECT_TRUE(fromMemory.pixels == fromFile.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MemoryTest,
                         ::testing::Values(Kind{"tga"}, Kind{"bmp"}, Kind{"pcx"}),
                         [](const auto& info) { return Named(info.param.ending); });

} // namespace
