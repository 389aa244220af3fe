#include "compile/fragment_program/writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lines far past any fixed buffer are kept whole, after what the text already holds.
TEST(LineWriter, KeepsLinesOfAnyLengthWhole) {
    for (size_t length : {0u, 1u, 255u, 256u, 257u, 4096u}) {
        std::string text = "!!ARBfp1.0\n";
        nvemu::LineWriter out(text);
        const std::string operand(length, 'x');
        out.Line("MOV T%d, %s;", 3, operand.c_str());
        EXPECT_EQ(text, "!!ARBfp1.0\nMOV T3, " + operand + ";\n") << length;
    }
}

TEST(LineWriter, AnEmptyFormatEndsALine) {
    std::string text;
    nvemu::LineWriter out(text);
    out.Line("%s", "");
    out.Line("END");
    EXPECT_EQ(text, "\nEND\n");
}

} // namespace
