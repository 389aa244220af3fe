#pragma once

// End-to-end harness: runs a built program in a fresh temporary working directory on the X display
// named by DISPLAY, drives it with real X input (XTEST) and reads back what it left: the exit code,
// its standard output and error, and the files in its working directory ("Error Log.txt" first).
//
//   e2e::LaunchOptions options;
//   options.program = "/path/to/program";
//   options.files = {"/path/to/decal.tga"};          // copied into the working directory
//   e2e::Program program(options);
//   ASSERT_TRUE(program.Started());
//   const unsigned long w = program.WaitForWindow("Project Template");   // 0: none appeared
//   program.KeyTap(XK_space);                         // press, hold 50 ms, release
//   std::optional<int> code = program.HoldUntilExit(XK_Escape, 10000);  // empty: still running
//   std::string log = program.ReadLog();
//
// Windows are found by _NET_WM_PID (and the title when one is given), so a window manager that
// reparents them does not matter. The destructor kills a program that is still running and removes
// its directory (set E2E_KEEP=1 in the environment to keep it for inspection).
//
// Input goes to whatever has the focus, and window contents read back from the screen are only
// defined where no other window covers them: tests that do either are best run on an X server of
// their own (CROSSCOMPILING_EMULATOR scripts/with_xvfb.sh on the test executable does that).

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace e2e {

// Real input through XTEST on the display that DISPLAY names. Every call waits until the server
// has processed the event (XSync), so a later query from another connection sees its effect.
class XInput {
  public:
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    // False when no display or no XTEST extension is available.
    bool Ok() const { return display_ != nullptr && xtest_; }
    Display* XDisplay() const { return display_; }

    // Keys by keysym (XK_Escape, XK_F1, XK_1, ...); false when the keymap has no key for it.
    bool KeyDown(unsigned long keysym);
    bool KeyUp(unsigned long keysym);
    bool KeyTap(unsigned long keysym, int holdMilliseconds = 50);
    // Holds the modifiers (XK_Alt_L, XK_Shift_L, ...) around one tap of the key.
    bool KeyChord(const std::vector<unsigned long>& modifiers, unsigned long keysym,
                  int holdMilliseconds = 50);

    // The server's key auto-repeat, for every client: with it off, a key held for as long as a
    // slow program needs to notice it still gives one press.
    void SetAutoRepeat(bool on);

    // The pointer, in root-window coordinates; buttons 1 left, 2 middle, 3 right.
    void MoveMouse(int x, int y);
    void ButtonDown(int button);
    void ButtonUp(int button);
    void Click(int button, int holdMilliseconds = 50);
    // Press at the start, move in steps to the end, release there.
    void Drag(int button, int fromX, int fromY, int toX, int toY, int steps = 10,
              int stepMilliseconds = 20);

    // What a window manager's close button does: a WM_DELETE_WINDOW client message.
    void RequestClose(unsigned long window);
    // Position (root coordinates) and size of a window; false if it does not exist.
    bool Geometry(unsigned long window, int& x, int& y, int& width, int& height);
    // The pointer position in root coordinates.
    bool PointerPosition(int& x, int& y);
    // Waits until the keyboard focus is on the window (or inside it); false on timeout.
    bool WaitForFocus(unsigned long window, int timeoutMilliseconds = 5000);
    // Sets the focus as a window manager would.
    void Focus(unsigned long window);
    // Key input goes to this window from now on: it is given the focus again before each key when
    // something else (another program's window, say) took it. 0 leaves the focus alone.
    void KeepFocusOn(unsigned long window) { focusTarget_ = window; }
    // The title of a window (_NET_WM_NAME, else WM_NAME).
    std::string Title(unsigned long window);
    // Mapped top-level windows whose _NET_WM_PID is pid (any process when pid is 0).
    std::vector<unsigned long> WindowsOf(pid_t pid);

  private:
    void EnsureFocus();
    bool Key(unsigned long keysym, bool press);

    Display* display_ = nullptr;
    bool xtest_ = false;
    unsigned long focusTarget_ = 0;
};

struct LaunchOptions {
    std::string program;
    std::vector<std::string> arguments;
    // Files copied into the working directory, under their base names.
    std::vector<std::string> files;
    // Variables added to (or replacing those of) the inherited environment.
    std::vector<std::pair<std::string, std::string>> environment;
    bool keepDirectory = false;
};

class Program : public XInput {
  public:
    explicit Program(const LaunchOptions& options);
    ~Program();

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    const std::string& WorkingDirectory() const { return workDirectory_; }

    // The first mapped window of the program whose title is the given one (any title when empty);
    // 0 when none appeared in time or the program ended.
    unsigned long WaitForWindow(const std::string& title = std::string(),
                                int timeoutMilliseconds = 15000);
    // Waits for the window and for the keyboard focus on it; gives the focus itself when the
    // program did not take it in time, as a click on the window would, and keeps key input on it
    // (KeepFocusOn). 0 when no window appeared.
    unsigned long WaitForFocusedWindow(const std::string& title = std::string(),
                                       int timeoutMilliseconds = 15000);

    // The exit code once the program has ended by itself; empty on timeout (it keeps running) or
    // when a signal ended it (see Signal()).
    std::optional<int> WaitForExit(int timeoutMilliseconds = 15000);
    // Holds the key down until the program has ended, then releases it; the result as WaitForExit
    // gives it (empty as well when the keymap has no such key). A program that looks at the keys
    // once per frame never sees a tap that starts and ends between two frames, and on a loaded
    // machine a frame can last longer than any fixed hold.
    std::optional<int> HoldUntilExit(unsigned long keysym, int timeoutMilliseconds = 15000);
    // Holds the key down until the program's log holds the line (a screenshot's "Saved" line, say),
    // then releases it; false when the line did not come in time or the keymap has no such key.
    bool HoldUntilLogged(unsigned long keysym, const std::string& line,
                         int timeoutMilliseconds = 10000);
    bool Running();
    int Signal() const { return signal_; }
    // Ends the program with SIGKILL.
    void Kill();

    std::string ReadLog() const { return ReadFile("Error Log.txt"); }
    std::string ReadFile(const std::string& name) const;
    bool FileExists(const std::string& name) const;
    std::string Stdout() const;
    std::string Stderr() const;

  private:
    void Reap(int status);

    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    int signal_ = 0;
    bool keep_ = false;
    std::string baseDirectory_;
    std::string workDirectory_;
};

// The lines of a text, without their line ends; a final line end does not start another line.
std::vector<std::string> Lines(const std::string& text);

} // namespace e2e
