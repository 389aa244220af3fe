/* Starts the program named by its arguments with an environment of its own, DISPLAY alone, as
   `env -i DISPLAY=...` does: built for 32 bits, it is a 32-bit parent whose exec the 32-bit
   libnvemu_exec.so must mend. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: exec_cleared PROGRAM [ARGS...]\n");
        return 2;
    }
    static char display[512];
    const char* value = getenv("DISPLAY");
    snprintf(display, sizeof display, "DISPLAY=%s", value != NULL ? value : "");
    char* environment[] = {display, NULL};
    execve(argv[1], argv + 1, environment);
    perror(argv[1]);
    return 127;
}
