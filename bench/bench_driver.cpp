// attenuation_bench: runs the demo's frame (attenuation_bench_demo: the real demo code on our
// platform and extension layers) and the same frame written directly on the host
// (attenuation_direct), alternately, as separate processes under the current display, and
// prints per technique the frame rates of both and their ratio with the spread over repeats,
// the time from process start to the first presented frame, heap allocations and program
// compilations per frame in steady state.
//
// Each side is a fresh process per repeat so that start-up is measured from a real process
// start; the order of the two alternates from one repeat to the next so that a slow drift of
// the machine does not favour either.
//
// Usage: attenuation_bench [--repeats N] [--frames N] [--warmup N] [--attribute N]
//                          [--assets DIR] [--text atlas|single|biased|split|immediate|none]
//                          [--only T] [--check-pictures] [--trace-allocations N]

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Indexed by the technique number 0 to 3 that both programs print, the same index that
// RunResult::techniques and the numbered picture files use, so the order here must match the order
// in those programs.
const char* const kNames[4] = {"texture", "pass-through", "3D texture", "gaussian"};

// The frame counts stay text because this program only prints them and hands them on as arguments;
// repeats is the one count it calculates with. An empty `only` means that --only is not passed to
// the sides.
struct Options {
    int repeats = 5;
    std::string frames = "400";
    std::string warmup = "60";
    std::string attribute = "30";
    std::string text = "atlas";
    std::string traceAllocations = "0";
    // BENCH_ASSETS_DIR has to be defined by the build as a string literal; --assets overrides it
    // at run time.
    std::string assets = BENCH_ASSETS_DIR;
    std::string only;
    bool checkPictures = false;
};

// One technique's figures from one process, filled from its "timed" and "attributed" lines. Times
// and allocation counts are totals over the frames measured, so each report divides them by the
// matching frame count. A negative `compiles` means that no count was given.
struct Technique {
    bool available = false;
    int frames = 0;
    double seconds = 0;
    double mainAllocs = 0, otherAllocs = 0;
    long long compiles = -1;
    double processCpu = 0, threadCpu = 0;
    // These frames are a separate set from `frames`: ours and host must be divided by this count,
    // never by the timed one.
    int attributedFrames = 0;
    double ours = 0, host = 0;
};

// What one child process reported. `ok` needs a zero exit status and both the first-frame and the
// revisit line; `unexpected` may hold lines even when `ok` is true, so it is printed either way.
struct RunResult {
    bool ok = false;
    double startup = 0;
    bool mallocCounted = false;
    Technique techniques[4];
    int revisitFrames = 0;
    double revisitMainAllocs = 0;
    long long revisitCompiles = -1;
    std::vector<std::string> unexpected;
    std::string renderer;
    // Start-up steps, seconds after the fork, in the order the side reported them.
    std::vector<std::pair<std::string, double>> phases;
};

// The technique whose number a side's line gives next, null for a number out of range.
Technique* NamedTechnique(std::istream& in, RunResult& result) {
    int t = -1;
    in >> t;
    // On null the callers leave the rest of the line unread. A line for technique 4, for example,
    // is dropped without being listed as unexpected.
    return t >= 0 && t <= 3 ? &result.techniques[t] : nullptr;
}

// The clock the sides report their first frame on.
double MonotonicSeconds() {
    timespec now;
    // This clock is shared by all processes on the machine, which is why a time printed by a child
    // can be subtracted from one taken here before the fork.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Without the trailing slash: "a/b" gives "a" and a bare "b" gives ".". For "/b" the result is
// empty, and appending "/name" to it still forms a path under the root.
std::string Directory(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Found through /proc rather than argv[0], so the two sibling programs are located wherever the
// bench was started from. The path is absolute, which Run needs because its child changes
// directory before execv.
std::string SelfDirectory() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    // readlink does not terminate the string; the length passed to it was one short of the buffer
    // so that this byte always fits.
    buffer[length] = '\0';
    return Directory(buffer);
}

bool CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    if (!in || !out)
        return false;
    // Inserting a stream buffer that yields no characters sets the fail bit, so an empty source
    // file counts as a failed copy too.
    out << in.rdbuf();
    return static_cast<bool>(out);
}

// Runs `program` with `arguments` in `directory`, its standard output captured and parsed.
RunResult Run(const std::string& program, const std::vector<std::string>& arguments,
              const std::string& directory) {
    RunResult result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        result.unexpected.push_back("pipe failed");
        return result;
    }
    // Taken before the fork, so start-up times include creating the process and loading the
    // program. It is the zero point for the first frame and for every phase below.
    double start = MonotonicSeconds();
    pid_t child = fork();
    if (child == 0) {
        // Only standard output goes into the pipe; standard error stays the bench's own, so a
        // side's messages there appear directly and are not parsed.
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        // The asset copies are in this directory, and main looks for the demo's error log there.
        // The failure codes 126 and 127 reach the user as "exit code 126" or "exit code 127".
        // _exit is used so that the child does not flush stdio buffers copied from the parent or
        // run its exit handlers.
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        // execv wants pointers to non-const char but does not modify the strings. The first entry
        // is the program's own name and the list must end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent's copy of the write end must be closed, or the read loop below would wait for
    // ever: end of file comes only when no process holds the write end open.
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t count;
    // A read interrupted by a signal is tried again; zero (end of file) or any other error ends
    // the loop.
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
        if (count > 0)
            output.append(buffer, static_cast<size_t>(count));
    close(pipeEnds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained. The other way round, a child with more output than
    // the pipe holds would block in its write while the parent blocked here.
    waitpid(child, &status, 0);

    bool sawFirstFrame = false, sawRevisit = false;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Lines for this parser start with "bench: ", whose 7 characters are cut off below.
        // Anything else a side prints is kept and shown but does not by itself fail the run.
        if (line.rfind("bench: ", 0) != 0) {
            result.unexpected.push_back(line);
            continue;
        }
        std::istringstream in(line.substr(7));
        std::string kind, word;
        in >> kind;
        if (kind == "first-frame") {
            double at = 0;
            in >> at;
            // The side reports an absolute clock reading: with start at 100.00 and a first frame
            // at 100.25, start-up is 0.25 seconds.
            result.startup = at - start;
            sawFirstFrame = true;
        } else if (kind == "malloc-counted") {
            int value = 0;
            in >> value;
            result.mallocCounted = value != 0;
        } else if (kind == "timed") {
            // The fields come as label and value pairs. Each label is read into `word` and thrown
            // away, so the values are matched by position alone; changing their order in a side's
            // output means changing it here as well.
            if (Technique* technique = NamedTechnique(in, result)) {
                // This is the only place that marks a technique as available, so one without a
                // timed line is left out of the result tables.
                technique->available = true;
                in >> word >> technique->frames >> word >> technique->seconds >> word >>
                    technique->mainAllocs >> word >> technique->otherAllocs >> word >>
                    technique->compiles >> word >> technique->processCpu >> word >>
                    technique->threadCpu;
            }
        } else if (kind == "attributed") {
            if (Technique* technique = NamedTechnique(in, result))
                in >> word >> technique->attributedFrames >> word >> technique->ours >> word >>
                    technique->host;
        } else if (kind == "revisit") {
            in >> word >> result.revisitFrames >> word >> result.revisitMainAllocs >> word >>
                word >> word >> result.revisitCompiles;
            // Drawing each technique again is a required part of a run: without this line the run
            // is not ok, even with exit code 0.
            sawRevisit = true;
        } else if (kind == "phase") {
            std::string name;
            double at = 0;
            in >> name >> at;
            // Phases are points in time since the fork, not durations, so the last one is not to
            // be added to those before it.
            result.phases.emplace_back(name, at - start);
        } else if (kind == "renderer") {
            // Takes the rest of the line with its leading space, which is why main prints
            // "host:%s" without a space of its own.
            std::getline(in, result.renderer);
        } else if (kind == "unavailable") {
        } else {
            // An "unavailable" line is accepted above without action, since `available` is false
            // from the start. Only kinds that this parser does not know end up here.
            result.unexpected.push_back(line);
        }
    }
    // A crash or a non-zero exit leaves `ok` false whatever was printed before it; the figures
    // already parsed stay in the result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.unexpected.push_back(WIFSIGNALED(status)
                                        ? "ended by signal " + std::to_string(WTERMSIG(status))
                                        : "exit code " + std::to_string(WEXITSTATUS(status)));
        return result;
    }
    result.ok = sawFirstFrame && sawRevisit;
    return result;
}

// `low` and `high` are the smallest and the largest value, not quartiles, so a single disturbed
// repeat shows in the range but hardly moves the median.
struct Spread {
    double median = 0, low = 0, high = 0;
};

// Takes a copy because it sorts; callers keep their values in repeat order. No values give three
// zeros.
Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    // Five values use the one at index 2. An even count averages the middle two: 1, 2, 3, 10 gives
    // (2 + 3) / 2 = 2.5.
    spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.low = values.front();
    spread.high = values.back();
    return spread;
}

// All three numbers are passed every time, and surplus ones are ignored by snprintf, so a format
// with one or two conversions is fine and its caller fills up with 0. The conversions must be for
// double. Text beyond 127 characters is cut off.
std::string Format(const char* format, double a, double b, double c) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// The machine's load (1, 5 and 15 minute averages), which decides how far timings can be trusted.
std::string LoadAverage() {
    // If the file cannot be read the three words stay empty and the report merely lacks the
    // figures.
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A file that cannot be opened gives an empty vector, which AllPicturesAgree takes as a picture
// that was not written.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

// A whole picture is 640 * 480 * 3 = 921600 bytes, and a file of any other size is refused before
// its pixels are looked at.
const int kPictureWidth = 640, kPictureHeight = 480;

using Picture = std::vector<unsigned char>;

// Hands `agree` technique t's pictures from two sides or runs, named by their files' prefixes in
// the directory, for each technique where either wrote one. True when every pair agrees; a
// picture that only one wrote, or that is not a whole RGB frame, is said and disagrees.
bool AllPicturesAgree(const std::string& directory, const std::string& a, const std::string& b,
                      const char* missingWhere,
                      bool (*agree)(int t, const Picture& x, const Picture& y)) {
    bool all = true;
    for (int t = 0; t < 4; ++t) {
        const Picture x = ReadAll(directory + "/" + a + std::to_string(t) + ".rgb");
        const Picture y = ReadAll(directory + "/" + b + std::to_string(t) + ".rgb");
        if (x.empty() && y.empty())
            continue;
        // The comparison functions index both pictures by the same offsets without checking
        // bounds, so they depend on this test.
        if (x.size() != y.size() || x.size() != size_t(kPictureWidth) * kPictureHeight * 3) {
            std::printf("picture %-12s missing %s\n", kNames[t], missingWhere);
            all = false;
            continue;
        }
        // There is no early exit on a difference: each technique gets its own line in the report.
        if (!agree(t, x, y))
            all = false;
    }
    return all;
}

// Two sides' pictures of technique t below the text lines: true when they agree within the
// tolerance of two independently generated programs.
bool PicturesAgree(int t, const Picture& demo, const Picture& direct) {
    // Rows 0 to 55 are left out of the tolerant comparison. That leaves 640 * 424 = 271360 pixels,
    // of which 0.5 percent, at most 1356, may differ by more than the tolerance.
    const int width = kPictureWidth, height = kPictureHeight, textRows = 56, tolerance = 6;
    const double allowedFraction = 0.005;
    long differing = 0, lit = 0;
    int worst = 0;
    for (int y = textRows; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t i = (size_t(y) * width + x) * 3;
            int difference = 0;
            // A pixel's difference is that of its worst channel, not the sum: 10, 10, 10 against
            // 16, 16, 16 counts as 6 and is still within the tolerance. The bytes are promoted to
            // int, so the subtraction cannot wrap.
            for (int c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(demo[i + c] - direct[i + c]));
            worst = std::max(worst, difference);
            if (difference > tolerance)
                ++differing;
            // Counts pixels that are not nearly black. Requiring more than 1000 of them keeps two
            // blank pictures from passing as equal.
            if (direct[i] + direct[i + 1] + direct[i + 2] > 30)
                ++lit;
        }
    // The technique's name (yellow, below the frame-rate line, whose figures differ) must be
    // inked on the same pixels on both sides.
    const int fpsRows = 30;
    long inked = 0, inkDiffers = 0;
    auto yellow = [](const Picture& p, size_t i) {
        return p[i] > 200 && p[i + 1] > 200 && p[i + 2] < 60;
    };
    for (int y = fpsRows; y < textRows; ++y)
        for (int x = 0; x < width; ++x) {
            size_t i = (size_t(y) * width + x) * 3;
            inked += yellow(demo, i);
            // Counts a pixel that is yellow on either side alone, so missing and extra ink both
            // show. No tolerance applies: one such pixel makes the pictures differ.
            inkDiffers += yellow(demo, i) != yellow(direct, i);
        }
    double fraction = double(differing) / (double(width) * (height - textRows));
    bool agree = fraction <= allowedFraction && lit > 1000 && inkDiffers == 0;
    std::printf("picture %-12s %6ld pixels differ by more than %d (%.3f%%), largest "
                "difference %d, %ld lit pixels, name inked on %ld pixels, %ld of them not on "
                "both sides: %s\n",
                kNames[t], differing, tolerance, 100 * fraction, worst, lit, inked, inkDiffers,
                agree ? "same" : "DIFFERENT");
    return agree;
}

// Two runs' pictures of technique t, exactly, text included, except the rows of the frame-rate
// line, whose figures differ from run to run.
bool PicturesSame(int t, const Picture& x, const Picture& y) {
    const int width = kPictureWidth, fpsRows = 30;
    long differing = 0, inked = 0;
    // Starts at byte 30 * 640 * 3 = 57600, the first pixel of row 30, and steps a pixel at a time
    // to the end of the picture.
    for (size_t i = size_t(fpsRows) * width * 3; i < x.size(); i += 3) {
        differing += x[i] != y[i] || x[i + 1] != y[i + 1] || x[i + 2] != y[i + 2];
        // The technique's name is drawn in yellow over the dark top of the frame.
        inked += i < size_t(56) * width * 3 && x[i] > 200 && x[i + 1] > 200 && x[i + 2] < 60;
    }
    // The ink count stops at row 56. Asking for more than 100 such pixels makes the check fail
    // when the text is absent from both pictures, which would otherwise compare as equal.
    bool same = differing == 0 && inked > 100;
    std::printf("picture %-12s %ld pixels differ, %ld text pixels compared: %s\n", kNames[t],
                differing, inked, same ? "same" : "DIFFERENT");
    return same;
}

bool ComparePictures(const std::string& directory) {
    return AllPicturesAgree(directory, "demo-", "direct-", "on one side", PicturesAgree);
}

bool CompareWholePictures(const std::string& directory, const char* a, const char* b) {
    return AllPicturesAgree(directory, a, b, "in one run", PicturesSame);
}

// The options whose value is kept as the text given.
struct TextOption {
    const char* name;
    // A pointer to member, so that a new text option needs just a field in Options and a row in
    // the table below.
    std::string Options::*field;
};
const TextOption kTextOptions[] = {
    {"--frames", &Options::frames},
    {"--warmup", &Options::warmup},
    {"--attribute", &Options::attribute},
    {"--text", &Options::text},
    {"--trace-allocations", &Options::traceAllocations},
    {"--assets", &Options::assets},
    {"--only", &Options::only},
};

// Returns false after printing the reason. Options are applied as they are read, so a repeated one
// keeps its last value.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--check-pictures") {
            options.checkPictures = true;
            continue;
        }
        // Every option except --check-pictures takes a value. This test comes before the name is
        // looked up, so an unknown option at the very end is reported as lacking a value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "missing value after %s\n", arg.c_str());
            return false;
        }
        std::string value = argv[++i];
        if (arg == "--repeats") {
            // Text that is not a number becomes 0 and then 1. At least one repeat is needed, as
            // main later uses the last and the first run of each side.
            options.repeats = std::max(1, std::atoi(value.c_str()));
            continue;
        }
        const TextOption* option = nullptr;
        for (const TextOption& candidate : kTextOptions)
            if (arg == candidate.name)
                option = &candidate;
        if (option == nullptr) {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return false;
        }
        options.*option->field = value;
    }
    return true;
}

void PrintUnexpected(const char* side, const RunResult& result) {
    for (const std::string& line : result.unexpected)
        std::printf("  unexpected from %s: %s\n", side, line.c_str());
}

} // namespace

// Exits with 2 for bad arguments, with 1 when set-up, a run, a picture check or the demo's log
// shows a failure, and with 0 otherwise.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    // Line buffering makes each result appear as soon as it is printed, even when the output goes
    // to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::string self = SelfDirectory();
    std::string demoProgram = self + "/attenuation_bench_demo";
    std::string directProgram = self + "/attenuation_direct";

    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char directoryTemplate[] = "/tmp/attenuation-bench-XXXXXX";
    if (mkdtemp(directoryTemplate) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string directory = directoryTemplate;
    for (const char* asset : {"decal.tga", "vertex program.txt"})
        if (!CopyFile(options.assets + "/" + asset, directory + "/" + asset)) {
            std::fprintf(stderr, "cannot copy %s/%s\n", options.assets.c_str(), asset);
            return 1;
        }

    // Only printed here; the children inherit the variable with the rest of the environment.
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("attenuation_bench: %d repeats, %s timed frames per technique after %s warm-up "
                "frames, LP_NUM_THREADS=%s, %ld cores online\n",
                options.repeats, options.frames.c_str(), options.warmup.c_str(),
                threads ? threads : "(unset: the driver's default)", sysconf(_SC_NPROCESSORS_ONLN));

    std::vector<std::string> common{"--frames",
                                    options.frames,
                                    "--warmup",
                                    options.warmup,
                                    "--attribute",
                                    options.attribute,
                                    "--trace-allocations",
                                    options.traceAllocations};
    common.push_back("--text");
    common.push_back(options.text);
    if (!options.only.empty()) {
        common.push_back("--only");
        common.push_back(options.only);
    }
    std::vector<std::string> directArguments = common;

    std::vector<RunResult> demoRuns, directRuns;
    bool failed = false;
    std::printf("load average before the runs: %s\n", LoadAverage().c_str());
    for (int r = 0; r < options.repeats && !failed; ++r) {
        for (int turn = 0; turn < 2; ++turn) {
            // In repeats 0, 2, 4 the demo goes first and in 1, 3, 5 the direct side does: with r =
            // 1 and turn = 0 the comparison is true == false, so it is the direct side's turn.
            bool demoTurn = (turn == 0) == (r % 2 == 0);
            RunResult result = demoTurn ? Run(demoProgram, common, directory)
                                        : Run(directProgram, directArguments, directory);
            const char* side = demoTurn ? "demo" : "direct";
            PrintUnexpected(side, result);
            // One failed run ends the whole measurement. Beyond this loop both vectors therefore
            // have one entry per repeat, and index r in each refers to the same repeat.
            if (!result.ok) {
                std::printf("%s side failed in repeat %d\n", side, r + 1);
                failed = true;
                break;
            }
            (demoTurn ? demoRuns : directRuns).push_back(result);
        }
    }
    if (failed)
        return 1;
    std::printf("load average after the runs: %s\n", LoadAverage().c_str());

    std::printf("host:%s\n", directRuns.back().renderer.c_str());
    std::printf("\n%-13s %-26s %-26s %-22s\n", "technique", "demo fps (median, range)",
                "direct fps (median, range)", "ratio (median, range)");
    for (int t = 0; t < 4; ++t) {
        std::vector<double> demoFps, directFps, ratios;
        for (size_t r = 0; r < demoRuns.size(); ++r) {
            const Technique& a = demoRuns[r].techniques[t];
            const Technique& b = directRuns[r].techniques[t];
            // A repeat counts only when both sides have a usable time, which keeps the three
            // vectors the same length and the divisions below away from zero.
            if (!a.available || !b.available || a.seconds <= 0 || b.seconds <= 0)
                continue;
            demoFps.push_back(a.frames / a.seconds);
            directFps.push_back(b.frames / b.seconds);
            // Demo over direct within one repeat, so a machine that is slow for both affects the
            // ratio little. At 400 frames in 0.5 s against 0.4 s this is 800 / 1000 = 0.8; above 1
            // the demo is faster. The median of these need not equal the ratio of the two medians.
            ratios.push_back(demoFps.back() / directFps.back());
        }
        if (ratios.empty()) {
            std::printf("%-13s not available on this host\n", kNames[t]);
            continue;
        }
        Spread a = SpreadOf(demoFps), b = SpreadOf(directFps), c = SpreadOf(ratios);
        std::printf("%-13s %-26s %-26s %-22s\n", kNames[t],
                    Format("%.0f (%.0f-%.0f)", a.median, a.low, a.high).c_str(),
                    Format("%.0f (%.0f-%.0f)", b.median, b.low, b.high).c_str(),
                    Format("%.3f (%.3f-%.3f)", c.median, c.low, c.high).c_str());
    }

    // CPU time is steadier than wall time on a shared machine; the rendering thread's share is
    // where the layer's and the text's costs show.
    std::printf("\nCPU ms per frame, median over repeats: rendering thread / whole process; "
                "ratio direct / demo of the whole process's CPU per frame, per repeat\n");
    std::printf("%-13s %-22s %-22s %s\n", "technique", "demo", "direct",
                "CPU ratio (median, range)");
    for (int t = 0; t < 4; ++t) {
        std::vector<double> demoThread, demoProcess, directThread, directProcess, ratios;
        for (size_t r = 0; r < demoRuns.size(); ++r) {
            const Technique& a = demoRuns[r].techniques[t];
            const Technique& b = directRuns[r].techniques[t];
            if (!a.available || !b.available || a.frames <= 0 || b.frames <= 0)
                continue;
            // Seconds for all timed frames become milliseconds per frame: 0.2 s over 400 frames is
            // 0.5 ms.
            demoThread.push_back(1000 * a.threadCpu / a.frames);
            demoProcess.push_back(1000 * a.processCpu / a.frames);
            directThread.push_back(1000 * b.threadCpu / b.frames);
            directProcess.push_back(1000 * b.processCpu / b.frames);
            // Direct over demo, the reverse of the frame-rate ratio, because less CPU time is
            // better: above 1 still favours the demo.
            ratios.push_back(directProcess.back() / demoProcess.back());
        }
        if (demoThread.empty())
            continue;
        double at = SpreadOf(demoThread).median, ap = SpreadOf(demoProcess).median;
        double bt = SpreadOf(directThread).median, bp = SpreadOf(directProcess).median;
        Spread c = SpreadOf(ratios);
        std::printf("%-13s %-22s %-22s %s\n", kNames[t], Format("%.3f / %.3f", at, ap, 0).c_str(),
                    Format("%.3f / %.3f", bt, bp, 0).c_str(),
                    Format("%.3f (%.3f-%.3f)", c.median, c.low, c.high).c_str());
    }

    std::vector<double> demoStartup, directStartup;
    for (const RunResult& run : demoRuns)
        demoStartup.push_back(run.startup * 1000);
    for (const RunResult& run : directRuns)
        directStartup.push_back(run.startup * 1000);
    Spread a = SpreadOf(demoStartup), b = SpreadOf(directStartup);
    // The ratio here is demo over direct of the two medians, so unlike in the tables above a value
    // over 1 means that the demo is slower.
    std::printf("\nstart-up to first presented frame, ms (median, range): demo %.1f (%.1f-%.1f), "
                "direct %.1f (%.1f-%.1f), ratio %.2f\n",
                a.median, a.low, a.high, b.median, b.low, b.high, a.median / b.median);

    for (const std::vector<RunResult>* runs : {&demoRuns, &directRuns}) {
        std::printf("  %s:", runs == &demoRuns ? "demo" : "direct");
        // The first run supplies the names and the number of steps. The steps of other runs are
        // matched by position, not by name, and a run with fewer steps is left out of the later
        // medians.
        const auto& phases = runs->front().phases;
        for (size_t i = 0; i < phases.size(); ++i) {
            std::vector<double> at;
            for (const RunResult& run : *runs)
                if (i < run.phases.size())
                    at.push_back(run.phases[i].second * 1000);
            std::printf(" %s %.1f ms,", phases[i].first.c_str(), SpreadOf(at).median);
        }
        std::printf(" first frame presented %.1f ms\n",
                    SpreadOf(runs == &demoRuns ? demoStartup : directStartup).median);
    }

    // Steady state: the last repeat's counts (each repeat's are printed for the demo).
    const RunResult& demo = demoRuns.back();
    const RunResult& direct = directRuns.back();
    std::printf("\nper frame in steady state (each technique drawn once before):\n");
    std::printf("  heap allocations counted: %s, on the rendering thread; \"ours\" = made by "
                "code of this build tree (demo, framework, platform, layer), \"host\" = by the "
                "GL driver and X libraries\n",
                demo.mallocCounted ? "malloc, calloc, realloc, aligned allocators, operator new"
                                   : "operator new only (sanitizer build)");
    // The timed frames are counted whole; the attributed ones, which follow them, are split. Two
    // sets of frames: the split may add up to more than the timed frames' whole.
    std::printf("  %-13s %-34s %-34s %s\n", "technique", "demo: timed | attributed ours / host",
                "direct: timed | attributed ours / host", "demo compilations");
    for (int t = 0; t < 4; ++t) {
        const Technique& x = demo.techniques[t];
        const Technique& y = direct.techniques[t];
        if (!x.available)
            continue;
        // With no attributed frames the divisor becomes 1 and the split prints as zeros instead of
        // dividing by zero.
        double xf = std::max(1, x.attributedFrames), yf = std::max(1, y.attributedFrames);
        std::string compiles = x.compiles < 0 ? "not counted (no layer statistics)"
                                              : Format("%.3f", double(x.compiles) / x.frames, 0, 0);
        std::printf(
            "  %-13s %-34s %-34s %s\n", kNames[t],
            Format("%.1f | %.2f / %.1f", x.mainAllocs / x.frames, x.ours / xf, x.host / xf).c_str(),
            Format("%.1f | %.2f / %.1f", y.mainAllocs / y.frames, y.ours / yf, y.host / yf).c_str(),
            compiles.c_str());
    }
    // Allocations are averaged over the frames, but the compilations are the total for all of
    // them.
    std::printf("  switching back to each technique (%d frames): demo %.1f allocations per frame, "
                "%s compilations\n",
                demo.revisitFrames, demo.revisitMainAllocs / std::max(1, demo.revisitFrames),
                demo.revisitCompiles < 0 ? "uncounted"
                                         : std::to_string(demo.revisitCompiles).c_str());

    int code = 0;
    if (options.checkPictures) {
        std::printf("\npictures after the warm-up, demo against direct:\n");
        // The prefix has to stay the last argument, since the later runs replace it through
        // back().
        std::vector<std::string> snapshot = common;
        snapshot.push_back("--snapshot");
        snapshot.push_back(directory + "/demo-");
        RunResult x = Run(demoProgram, snapshot, directory);
        snapshot.back() = directory + "/direct-";
        RunResult y = Run(directProgram, snapshot, directory);
        PrintUnexpected("demo", x);
        PrintUnexpected("direct", y);
        // The pictures are compared only when both runs succeeded; a failed run is enough to set
        // the exit code.
        if (!x.ok || !y.ok || !ComparePictures(directory))
            code = 1;
        // The demo once more with the layer's text batch and glCallLists re-expression off: its
        // pictures, text included, must not change by a single pixel.
        std::printf("\ndemo's pictures with NVEMU_NO_TEXT_BATCH=1 NVEMU_NO_LIST_REBASE=1 "
                    "against without:\n");
        // Set in this process because the child gets its environment through fork and execv, and
        // removed again right after the run.
        setenv("NVEMU_NO_TEXT_BATCH", "1", 1);
        setenv("NVEMU_NO_LIST_REBASE", "1", 1);
        snapshot.back() = directory + "/plain-";
        RunResult z = Run(demoProgram, snapshot, directory);
        unsetenv("NVEMU_NO_TEXT_BATCH");
        unsetenv("NVEMU_NO_LIST_REBASE");
        PrintUnexpected("demo", z);
        // Compares with the demo- files left by the first snapshot run, so those must not be
        // overwritten in between.
        if (!z.ok || !CompareWholePictures(directory, "demo-", "plain-"))
            code = 1;
    }

    // A log that does not exist simply yields no lines. When it does exist, a line beginning with
    // the error mark fails the bench even if every run exited with 0.
    std::ifstream log(directory + "/Error Log.txt");
    std::string line;
    while (std::getline(log, line))
        if (line.rfind("<!> ", 0) == 0) {
            std::printf("demo logged an error: %s\n", line.c_str());
            code = 1;
        }
    // The directory is removed only after full success; otherwise the pictures and the log stay
    // for inspection. An error while removing it does not change the exit code.
    if (code == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    } else {
        std::printf("\nkept the working directory: %s\n", directory.c_str());
    }
    return code;
}
