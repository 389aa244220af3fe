// The host's rejections of generated programs are reported once for each distinct failure.

#include "core/rejection_log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using nvemu::RejectionLog;

// What Report gives, and whether it reported anything.
struct Captured {
    // Derived from `text` in Report below: any returned character counts as a report.
    bool reported;
    std::string text;
};

// An empty return value from the log stands for silence. The log comes in by reference, so
// failures it has seen stay known to later calls in the same test.
Captured Report(RejectionLog& log, const char* what, int position, const char* message,
                const std::string& text) {
    std::string written = log.Report(what, position, message, text);
    return {!written.empty(), written};
}

// The text already ends in a newline, yet the expected report adds another after it, so a blank
// line closes the report.
const char kProgram[] = "!!ARBvp1.0\nMOV result.position, vertex.foo;\nEND\n";

TEST(RejectionLog, FirstFailureIsReportedWithThePositionStringAndText) {
    RejectionLog log;
    Captured first = Report(log, "vertex", 27, "invalid attribute", kProgram);
    EXPECT_TRUE(first.reported);
    EXPECT_EQ(first.text, std::string("nvemu: the host rejected a generated vertex program at 27: "
                                      "invalid attribute\n") +
                              kProgram + "\n");
}

// The first call only primes the log, so its result is dropped. Three repeats show that the
// silence lasts beyond the second occurrence.
TEST(RejectionLog, TheSameFailureAgainSaysNothing) {
    RejectionLog log;
    Report(log, "vertex", 27, "invalid attribute", kProgram);
    for (int again = 0; again < 3; ++again) {
        Captured repeated = Report(log, "vertex", 27, "invalid attribute", kProgram);
        EXPECT_FALSE(repeated.reported) << again;
        EXPECT_EQ(repeated.text, "") << again;
    }
}

// One row differs from the failure reported first (27, "invalid attribute", kProgram) in just the
// field that `change` names, so each part of the key is tested alone.
struct OtherFailure {
    const char* change;
    int position;
    const char* message;
    const char* text;
};

void PrintTo(const OtherFailure& c, std::ostream* out) {
    *out << "another " << c.change;
}

class RejectionLogOtherFailure : public ::testing::TestWithParam<OtherFailure> {};

TEST_P(RejectionLogOtherFailure, IsReportedToo) {
    RejectionLog log;
    Report(log, "fragment", 27, "invalid attribute", kProgram);
    const OtherFailure& other = GetParam();
    Captured next = Report(log, "fragment", other.position, other.message, other.text);
    EXPECT_TRUE(next.reported);
    // For the position row this looks for "9: invalid attribute". The text row would find the same
    // words in the first report too, so there `reported` is the check that counts.
    EXPECT_NE(next.text.find(std::to_string(other.position) + ": " + other.message),
              std::string::npos)
        << next.text;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RejectionLogOtherFailure,
    ::testing::Values(OtherFailure{"position", 9, "invalid attribute", kProgram},
                      OtherFailure{"message", 27, "too many temporaries", kProgram},
                      OtherFailure{"text", 27, "invalid attribute",
                                   "!!ARBvp1.0\nMOV result.color, vertex.foo;\nEND\n"}),
    [](const ::testing::TestParamInfo<OtherFailure>& info) {
        return std::string("Other_") + info.param.change;
    });

// A null message must leave nothing between the colon, its space and the newline. rfind with
// position 0 can match only at the start, so the program text that follows is not compared.
TEST(RejectionLog, MissingHostStringReadsAsEmpty) {
    RejectionLog log;
    Captured report = Report(log, "fragment", 0, nullptr, "!!ARBfp1.0\nEND\n");
    EXPECT_TRUE(report.reported);
    EXPECT_EQ(
        report.text.rfind("nvemu: the host rejected a generated fragment program at 0: \n", 0), 0u)
        << report.text;
}

} // namespace
