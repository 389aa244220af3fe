/*
 * Launches a program in a temporary directory of its own and drives it through X11 with faked
 * keyboard and mouse input. Program's constructor forks the child with its output sent to files.
 * The window searches then poll for windows carrying the child's pid, and the one found becomes
 * the target for focus and input. Waiting is done by polling against a steady clock until a
 * timeout. The exit status can be collected just once, so Running and Kill hand it to Reap, whose
 * stored result the later calls read.
 */
#include "e2e_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {
namespace {

void SleepMilliseconds(int milliseconds) {
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

using Clock = std::chrono::steady_clock;

bool Expired(Clock::time_point start, int timeoutMilliseconds) {
    // Strictly greater, so a loop that makes its check before asking this looks at least once even
    // with a timeout of 0.
    return Clock::now() - start > std::chrono::milliseconds(timeoutMilliseconds);
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Reads a single 32-bit item; found tells a missing property from one whose value really is 0.
long CardinalProperty(Display* dpy, Window window, Atom property, bool& found) {
    found = false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = 0;
    if (XGetWindowProperty(dpy, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (count == 1 && format == 32) {
            // Xlib delivers format 32 data as an array of long, even where long has 64 bits, so a
            // cast to a 32-bit type would be wrong.
            value = *reinterpret_cast<long*>(data);
            found = true;
        }
        // Freed outside the count check, because Xlib can return a buffer that holds no items.
        XFree(data);
    }
    return value;
}

// Xlib's default handler ends the process on a protocol error. With this one installed, a request
// on a vanished window merely fails and the caller sees that in its return value.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

XInput::XInput() {
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    // Windows may vanish while they are looked at.
    XSetErrorHandler(IgnoreErrors);
    int event = 0, error = 0, major = 0, minor = 0;
    xtest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
}

XInput::~XInput() {
    if (display_)
        XCloseDisplay(display_);
}

// Compares with the exact target window, whereas WaitForFocus also accepts a focused descendant.
void XInput::EnsureFocus() {
    if (!focusTarget_)
        return;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus != focusTarget_) {
        XRaiseWindow(display_, focusTarget_);
        Focus(focusTarget_);
    }
}

bool XInput::Key(unsigned long keysym, bool press) {
    if (!Ok())
        return false;
    // Faked keys go to whichever window has the focus, as real ones do, so the focus is restored
    // before each press and release.
    EnsureFocus();
    // A keysym maps to a physical key without its modifiers: a capital letter gives the same
    // keycode as the small one, and Shift has to be held separately, for example with KeyChord. 0
    // means that no key produces the keysym.
    const KeyCode keycode = XKeysymToKeycode(display_, keysym);
    if (!keycode)
        return false;
    XTestFakeKeyEvent(display_, keycode, press ? True : False, CurrentTime);
    // Waits until the server has handled the event, so that a hold time slept afterwards starts
    // from the real press.
    XSync(display_, False);
    return true;
}

bool XInput::KeyDown(unsigned long keysym) {
    return Key(keysym, true);
}

bool XInput::KeyUp(unsigned long keysym) {
    return Key(keysym, false);
}

bool XInput::KeyTap(unsigned long keysym, int holdMilliseconds) {
    if (!KeyDown(keysym))
        return false;
    SleepMilliseconds(holdMilliseconds);
    return KeyUp(keysym);
}

// Presses the modifiers in order and releases them in reverse: Control, Shift, key, then key,
// Shift, Control.
bool XInput::KeyChord(const std::vector<unsigned long>& modifiers, unsigned long keysym,
                      int holdMilliseconds) {
    // Each call stands to the left of && so that it runs even after an earlier failure. The other
    // way round, a failed press would skip the releases and leave modifiers held down.
    bool ok = true;
    for (unsigned long modifier : modifiers)
        ok = KeyDown(modifier) && ok;
    SleepMilliseconds(20);
    ok = KeyTap(keysym, holdMilliseconds) && ok;
    SleepMilliseconds(20);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        ok = KeyUp(*it) && ok;
    return ok;
}

// This is a setting of the X server, not of this connection, so it affects other programs too and
// lasts until it is switched back.
void XInput::SetAutoRepeat(bool on) {
    if (!display_)
        return;
    if (on)
        XAutoRepeatOn(display_);
    else
        XAutoRepeatOff(display_);
    XSync(display_, False);
}

void XInput::MoveMouse(int x, int y) {
    if (!Ok())
        return;
    // Screen -1 means the one the pointer is on; x and y are root coordinates, the kind Geometry
    // reports.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
}

void XInput::ButtonDown(int button) {
    if (!Ok())
        return;
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    XSync(display_, False);
}

void XInput::ButtonUp(int button) {
    if (!Ok())
        return;
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    XSync(display_, False);
}

void XInput::Click(int button, int holdMilliseconds) {
    ButtonDown(button);
    SleepMilliseconds(holdMilliseconds);
    ButtonUp(button);
}

void XInput::Drag(int button, int fromX, int fromY, int toX, int toY, int steps,
                  int stepMilliseconds) {
    // With no steps the loop would not run, and the button would be released at the starting
    // point.
    if (steps < 1)
        steps = 1;
    MoveMouse(fromX, fromY);
    ButtonDown(button);
    for (int i = 1; i <= steps; ++i) {
        SleepMilliseconds(stepMilliseconds);
        // Multiplying before dividing makes the last step land exactly on the target: from 0 to 10
        // in 4 steps gives 2, 5, 7, 10.
        MoveMouse(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    }
    // Gives the program time to see the final position before the release.
    SleepMilliseconds(stepMilliseconds);
    ButtonUp(button);
}

// Sends the message a window manager sends when the user closes a window. Unlike Kill, it leaves
// the program to decide how to react.
void XInput::RequestClose(unsigned long window) {
    if (!display_)
        return;
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

bool XInput::Geometry(unsigned long window, int& x, int& y, int& width, int& height) {
    if (!display_)
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes))
        return false;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame, so the window's own origin is translated to root coordinates instead.
    Window child = 0;
    if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool XInput::PointerPosition(int& x, int& y) {
    if (!display_)
        return false;
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned mask = 0;
    return XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &windowX,
                         &windowY, &mask);
}

// Climbs from the focused window through its parents until it meets the wanted window or a direct
// child of the root. PointerRoot is a special value rather than a window, so it ends the climb at
// once.
bool XInput::WaitForFocus(unsigned long window, int timeoutMilliseconds) {
    if (!display_)
        return false;
    const auto start = Clock::now();
    for (;;) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        // The focus may be on the window itself or on a frame child of it.
        for (Window w = focus; w && w != PointerRoot;) {
            if (w == window)
                return true;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, w, &root, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            if (parent == root)
                break;
            w = parent;
        }
        if (Expired(start, timeoutMilliseconds))
            return false;
        SleepMilliseconds(20);
    }
}

void XInput::Focus(unsigned long window) {
    if (!display_)
        return;
    // Focusing a window that is not viewable is a protocol error; it arrives by the XSync below
    // and IgnoreErrors drops it.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
}

// Prefers the UTF-8 title and falls back to the older WM_NAME when that is missing or empty. The
// length of 1024 counts 32-bit units, so up to 4096 bytes are read.
std::string XInput::Title(unsigned long window) {
    if (!display_)
        return std::string();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024,
                           False, XInternAtom(display_, "UTF8_STRING", False), &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!title.empty())
            return title;
    }
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Collects viewable windows whose _NET_WM_PID equals pid, or that have the property at all when
// pid is 0. Nothing below a matching or unmapped window is searched.
std::vector<unsigned long> XInput::WindowsOf(pid_t pid) {
    std::vector<unsigned long> found;
    if (!display_)
        return found;
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    // Top-level windows, and their children for window managers that reparent.
    std::vector<std::pair<Window, int>> pending = {{DefaultRootWindow(display_), 0}};
    while (!pending.empty()) {
        const auto [window, level] = pending.back();
        pending.pop_back();
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, window, &root, &parent, &children, &count))
            continue;
        for (unsigned i = 0; i < count; ++i) {
            const Window child = children[i];
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, child, &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            bool hasPid = false;
            const long windowPid = CardinalProperty(display_, child, pidAtom, hasPid);
            // The root is level 0 and windows up to level 2 are expanded, so the search reaches
            // three levels below the root.
            if (hasPid && (pid == 0 || windowPid == pid))
                found.push_back(child);
            else if (level < 2)
                pending.push_back({child, level + 1});
        }
        if (children)
            XFree(children);
    }
    return found;
}

Program::Program(const LaunchOptions& options) {
    keep_ = options.keepDirectory || std::getenv("E2E_KEEP") != nullptr;
    char base[] = "/tmp/e2e-run-XXXXXX";
    // Fills in the X characters in place. On failure baseDirectory_ stays empty, which the
    // destructor checks before removing anything.
    if (!mkdtemp(base))
        return;
    baseDirectory_ = base;
    workDirectory_ = baseDirectory_ + "/work";
    std::error_code error;
    std::filesystem::create_directory(workDirectory_, error);
    // Files land directly in the work directory under their bare names, so of two sources with the
    // same name the later one wins.
    for (const std::string& file : options.files) {
        const std::filesystem::path source(file);
        std::filesystem::copy_file(source,
                                   std::filesystem::path(workDirectory_) / source.filename(),
                                   std::filesystem::copy_options::overwrite_existing, error);
    }

    // The child changes directory before execve, which does not search PATH, so a relative program
    // path is resolved against the work directory.
    std::vector<std::string> arguments = {options.program};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> environment;
    // Inherited variables that the options override are left out; otherwise the name would appear
    // twice and a lookup could return the old value.
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const auto& extra : options.environment)
            replaced = replaced || extra.first == name;
        if (!replaced)
            environment.push_back(variable);
    }
    for (const auto& extra : options.environment)
        environment.push_back(extra.first + "=" + extra.second);
    // These point into the strings above, so arguments and environment must not change from here
    // until execve.
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    for (std::string& variable : environment)
        envp.push_back(&variable[0]);
    envp.push_back(nullptr);
    const std::string outPath = baseDirectory_ + "/stdout.txt";
    const std::string errPath = baseDirectory_ + "/stderr.txt";

    const pid_t pid = fork();
    // Setup failures exit with 126 and a failed execve with 127, as in shells, and WaitForExit
    // returns them like any other exit code. _exit keeps the child from running the parent's exit
    // handlers or flushing its copied buffers.
    if (pid == 0) {
        if (chdir(workDirectory_.c_str()) != 0)
            _exit(126);
        FILE* out = std::fopen(outPath.c_str(), "wb");
        FILE* err = std::fopen(errPath.c_str(), "wb");
        if (!out || !err)
            _exit(126);
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    pid_ = pid;
}

Program::~Program() {
    // The child is stopped first so that it can't write into the directory while it is being
    // removed.
    if (Running())
        Kill();
    if (!keep_ && !baseDirectory_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(baseDirectory_, error);
    }
}

void Program::Reap(int status) {
    exited_ = true;
    if (WIFEXITED(status))
        exitCode_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        signal_ = WTERMSIG(status);
}

// Also collects the exit status as a side effect. Once that is done the system may reuse the pid,
// so exited_ keeps it from being waited for or signalled again.
bool Program::Running() {
    if (pid_ <= 0 || exited_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        Reap(status);
        return false;
    }
    return true;
}

void Program::Kill() {
    if (!Running())
        return;
    kill(pid_, SIGKILL);
    int status = 0;
    // Waits without a timeout, since SIGKILL can't be caught or ignored.
    if (waitpid(pid_, &status, 0) == pid_)
        Reap(status);
}

// Gives no value on a timeout, after death by a signal, or if no child was started. A timeout
// leaves the program running.
std::optional<int> Program::WaitForExit(int timeoutMilliseconds) {
    const auto start = Clock::now();
    while (Running()) {
        if (Expired(start, timeoutMilliseconds))
            return std::nullopt;
        SleepMilliseconds(10);
    }
    if (!exited_ || signal_)
        return std::nullopt;
    return exitCode_;
}

std::optional<int> Program::HoldUntilExit(unsigned long keysym, int timeoutMilliseconds) {
    if (!KeyDown(keysym))
        return std::nullopt;
    const std::optional<int> code = WaitForExit(timeoutMilliseconds);
    // Released whether or not the program exited; the server would otherwise keep the key down for
    // whatever runs next.
    KeyUp(keysym);
    return code;
}

// Matches line anywhere in the log, even as part of a longer line. The log is read before the
// clock is checked, so text already there counts at once.
bool Program::HoldUntilLogged(unsigned long keysym, const std::string& line,
                              int timeoutMilliseconds) {
    if (!KeyDown(keysym))
        return false;
    const auto start = Clock::now();
    bool logged = false;
    while (!(logged = ReadLog().find(line) != std::string::npos) &&
           !Expired(start, timeoutMilliseconds))
        SleepMilliseconds(50);
    KeyUp(keysym);
    return logged;
}

// Returns 0 on a timeout and also as soon as the program exits. An empty title accepts any of its
// windows.
unsigned long Program::WaitForWindow(const std::string& title, int timeoutMilliseconds) {
    const auto start = Clock::now();
    while (Running()) {
        for (unsigned long window : WindowsOf(pid_))
            if (title.empty() || Title(window) == title)
                return window;
        if (Expired(start, timeoutMilliseconds))
            break;
        SleepMilliseconds(20);
    }
    return 0;
}

unsigned long Program::WaitForFocusedWindow(const std::string& title, int timeoutMilliseconds) {
    const unsigned long window = WaitForWindow(title, timeoutMilliseconds);
    // Allows the window manager 2 seconds, on top of the caller's timeout, to give the focus by
    // itself before it is forced.
    if (window && !WaitForFocus(window, 2000))
        Focus(window);
    KeepFocusOn(window);
    return window;
}

// Names are relative to the child's starting directory. A missing file reads as empty; FileExists
// tells the two apart.
std::string Program::ReadFile(const std::string& name) const {
    return Slurp(workDirectory_ + "/" + name);
}

bool Program::FileExists(const std::string& name) const {
    return std::filesystem::exists(workDirectory_ + "/" + name);
}

// While the program runs, this holds only what it has flushed so far.
std::string Program::Stdout() const {
    return Slurp(baseDirectory_ + "/stdout.txt");
}

std::string Program::Stderr() const {
    return Slurp(baseDirectory_ + "/stderr.txt");
}

// A final newline adds no empty line, but blank lines in between are kept: "a\r\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace e2e
