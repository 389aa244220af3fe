/* Preloaded by nvemu-run: every program the launched one starts through the exec family or
   posix_spawn gets the launcher's LD_PRELOAD entries and library folder back in its
   environment, even when the program (a start-up script, env, a wrapper) replaced both
   variables. What to put back is read once, when this library is loaded, from
   NVEMU_RUN_PRELOAD and NVEMU_RUN_LIBRARY_PATH, which the launcher sets.

   The exec wrappers may run in a vfork child: they allocate nothing, building the new
   environment on the stack. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char** environ;

#define VISIBLE __attribute__((visibility("default")))
/* What fits on a small thread's stack; a larger environment is passed on unmended. */
#define MAX_VALUE 2048
#define MAX_ENTRIES 512
#define MAX_ARGUMENTS 1024

typedef int (*ExecveFn)(const char*, char* const[], char* const[]);
typedef int (*SpawnFn)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                       const posix_spawnattr_t*, char* const[], char* const[]);

static char preload[MAX_VALUE];
static char libraryPath[MAX_VALUE];
/* Looked up now: a vfork child must not enter the dynamic loader. */
static ExecveFn nextExecve, nextExecvpe;
static SpawnFn nextSpawn, nextSpawnp;

__attribute__((constructor)) static void Remember(void) {
    const char* p = getenv("NVEMU_RUN_PRELOAD");
    const char* l = getenv("NVEMU_RUN_LIBRARY_PATH");
    if (p != NULL && strlen(p) < MAX_VALUE)
        strcpy(preload, p);
    if (l != NULL && strlen(l) < MAX_VALUE)
        strcpy(libraryPath, l);
    nextExecve = (ExecveFn)dlsym(RTLD_NEXT, "execve");
    nextExecvpe = (ExecveFn)dlsym(RTLD_NEXT, "execvpe");
    nextSpawn = (SpawnFn)dlsym(RTLD_NEXT, "posix_spawn");
    nextSpawnp = (SpawnFn)dlsym(RTLD_NEXT, "posix_spawnp");
}

/* "NAME=" at the start of an environment entry. */
static int Named(const char* entry, const char* name) {
    size_t n = strlen(name);
    return strncmp(entry, name, n) == 0 && entry[n] == '=';
}

/* Whether `list` (split at spaces and colons) holds `item`. */
static int Holds(const char* list, const char* item) {
    size_t n = strlen(item);
    for (const char* p = list; (p = strstr(p, item)) != NULL; p += n)
        if ((p == list || p[-1] == ' ' || p[-1] == ':') &&
            (p[n] == '\0' || p[n] == ' ' || p[n] == ':'))
            return 1;
    return 0;
}

/* NAME=ours<sep>theirs into `out` (theirs may be null); 0 when it does not fit. */
static int Compose(char* out, const char* name, const char* ours, char separator,
                   const char* theirs) {
    size_t need = strlen(name) + 1 + strlen(ours) + (theirs ? 1 + strlen(theirs) : 0) + 1;
    if (need > MAX_VALUE)
        return 0;
    strcpy(out, name);
    strcat(out, "=");
    strcat(out, ours);
    if (theirs != NULL && *theirs) {
        size_t at = strlen(out);
        out[at] = separator;
        out[at + 1] = '\0';
        strcat(out, theirs);
    }
    return 1;
}

/* The first word of the preload list: the layer. */
static void FirstWord(const char* list, char* out) {
    size_t n = strcspn(list, " :");
    if (n >= MAX_VALUE)
        n = MAX_VALUE - 1;
    memcpy(out, list, n);
    out[n] = '\0';
}

/* Fills `entries` (MAX_ENTRIES + 5 slots) with `envp` mended; returns `envp` itself when
   nothing needs mending or it cannot be done without allocating. */
static char* const* Mend(char* const* envp, char** entries, char* preloadEntry, char* pathEntry,
                         char* preloadVar, char* pathVar) {
    if (preload[0] == '\0' || envp == NULL)
        return envp;
    char layer[MAX_VALUE];
    FirstWord(preload, layer);
    const char* theirPreload = NULL;
    const char* theirPath = NULL;
    int hasPreloadVar = 0, hasPathVar = 0;
    size_t count = 0;
    for (; envp[count] != NULL; ++count) {
        if (Named(envp[count], "LD_PRELOAD"))
            theirPreload = envp[count] + strlen("LD_PRELOAD=");
        else if (Named(envp[count], "LD_LIBRARY_PATH"))
            theirPath = envp[count] + strlen("LD_LIBRARY_PATH=");
        else if (Named(envp[count], "NVEMU_RUN_PRELOAD"))
            hasPreloadVar = 1;
        else if (Named(envp[count], "NVEMU_RUN_LIBRARY_PATH"))
            hasPathVar = 1;
    }
    int preloadOk = theirPreload != NULL && Holds(theirPreload, layer);
    int pathOk = libraryPath[0] == '\0' || (theirPath != NULL && Holds(theirPath, libraryPath));
    if ((preloadOk && pathOk && hasPreloadVar && hasPathVar) || count > MAX_ENTRIES)
        return envp;
    if (!Compose(preloadEntry, "LD_PRELOAD", preload, ' ', preloadOk ? NULL : theirPreload) ||
        !Compose(pathEntry, "LD_LIBRARY_PATH", libraryPath, ':', pathOk ? NULL : theirPath) ||
        !Compose(preloadVar, "NVEMU_RUN_PRELOAD", preload, ' ', NULL) ||
        !Compose(pathVar, "NVEMU_RUN_LIBRARY_PATH", libraryPath, ':', NULL))
        return envp;
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
        if (!Named(envp[i], "LD_PRELOAD") && !Named(envp[i], "LD_LIBRARY_PATH") &&
            !Named(envp[i], "NVEMU_RUN_PRELOAD") && !Named(envp[i], "NVEMU_RUN_LIBRARY_PATH"))
            entries[n++] = envp[i];
    entries[n++] = preloadOk ? (char*)(theirPreload - strlen("LD_PRELOAD=")) : preloadEntry;
    if (libraryPath[0] != '\0')
        entries[n++] = pathOk ? (char*)(theirPath - strlen("LD_LIBRARY_PATH=")) : pathEntry;
    entries[n++] = preloadVar;
    if (libraryPath[0] != '\0')
        entries[n++] = pathVar;
    entries[n] = NULL;
    return entries;
}

#define MENDED(envp, result)                                                                       \
    char* entries_[MAX_ENTRIES + 5];                                                               \
    char preloadEntry_[MAX_VALUE], pathEntry_[MAX_VALUE], preloadVar_[MAX_VALUE],                  \
        pathVar_[MAX_VALUE];                                                                       \
    char* const* result = Mend(envp, entries_, preloadEntry_, pathEntry_, preloadVar_, pathVar_)

VISIBLE int execve(const char* path, char* const argv[], char* const envp[]) {
    MENDED(envp, mended);
    return nextExecve(path, argv, mended);
}

VISIBLE int execvpe(const char* file, char* const argv[], char* const envp[]) {
    MENDED(envp, mended);
    return nextExecvpe(file, argv, mended);
}

VISIBLE int execv(const char* path, char* const argv[]) {
    return execve(path, argv, environ);
}

VISIBLE int execvp(const char* file, char* const argv[]) {
    return execvpe(file, argv, environ);
}

/* The list forms, on the stack. */
#define LIST_ARGUMENTS(first, last_out)                                                            \
    char* argv_[MAX_ARGUMENTS + 1];                                                                \
    size_t argc_ = 0;                                                                              \
    va_list arguments_;                                                                            \
    va_start(arguments_, first);                                                                   \
    argv_[argc_++] = (char*)first;                                                                 \
    while (argc_ < MAX_ARGUMENTS && (argv_[argc_] = va_arg(arguments_, char*)) != NULL)            \
        ++argc_;                                                                                   \
    argv_[argc_] = NULL;                                                                           \
    last_out;                                                                                      \
    va_end(arguments_)

VISIBLE int execl(const char* path, const char* arg, ...) {
    LIST_ARGUMENTS(arg, (void)0);
    return execve(path, argv_, environ);
}

VISIBLE int execlp(const char* file, const char* arg, ...) {
    LIST_ARGUMENTS(arg, (void)0);
    return execvpe(file, argv_, environ);
}

VISIBLE int execle(const char* path, const char* arg, ...) {
    char* const* envp = NULL;
    LIST_ARGUMENTS(arg, envp = va_arg(arguments_, char* const*));
    return execve(path, argv_, envp);
}

VISIBLE int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                        const posix_spawnattr_t* attributes, char* const argv[],
                        char* const envp[]) {
    MENDED(envp, mended);
    return nextSpawn(pid, path, actions, attributes, argv, mended);
}

VISIBLE int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                         const posix_spawnattr_t* attributes, char* const argv[],
                         char* const envp[]) {
    MENDED(envp, mended);
    return nextSpawnp(pid, file, actions, attributes, argv, mended);
}
