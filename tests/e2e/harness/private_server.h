#pragma once

// An X server of the test's own (Xvfb on a display number it picks), which the test can take
// away from the program or start without an extension. Display() is empty when it did not start.
//
//   PrivateServer server({"-extension", "GLX"});
//   options.environment = {{"DISPLAY", server.Display()}};

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

class PrivateServer {
  public:
    explicit PrivateServer(const std::vector<std::string>& extraArguments = {}) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        // Without -noreset the server resets when its last client leaves, writes its display
        // number again into the closed pipe, and dies of it.
        std::vector<std::string> arguments = {"Xvfb",       "-displayfd", fd,    "-screen", "0",
                                              "800x600x24", "-nolisten",  "tcp", "-noreset"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        // The server writes the number and its newline separately; closing the pipe between the
        // two kills it.
        std::string number;
        char c = 0;
        while (number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (c == '\n' && !number.empty())
            display_ = ":" + number;
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    ~PrivateServer() { Stop(); }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    const std::string& Display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};
