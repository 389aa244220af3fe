/* Preloaded ahead of the program's GL libraries, hides the extensions named in
 * HIDE_GL_EXTENSIONS (separated by spaces or commas) from glGetString(GL_EXTENSIONS), as a driver
 * that lacks them would. Needed where the driver's own knob cannot turn a host extension off (Mesa
 * keeps EXT_texture3D on in a compatibility context whatever MESA_EXTENSION_OVERRIDE says). */

#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

static int Hidden(const char* token, size_t length) {
    const char* list = getenv("HIDE_GL_EXTENSIONS");
    if (!list)
        return 0;
    while (*list) {
        size_t n;
        while (*list == ' ' || *list == ',')
            ++list;
        n = strcspn(list, " ,");
        if (n == length && n > 0 && strncmp(list, token, n) == 0)
            return 1;
        list += n;
    }
    return 0;
}

const GLubyte* glGetString(GLenum name) {
    static const GLubyte* (*next)(GLenum) = NULL;
    static char* filtered = NULL;
    const char* all;
    const char* p;
    char* out;
    if (!next)
        *(void**)&next = dlsym(RTLD_NEXT, "glGetString");
    if (!next)
        return NULL;
    all = (const char*)next(name);
    if (name != GL_EXTENSIONS || !all)
        return (const GLubyte*)all;
    free(filtered);
    filtered = malloc(strlen(all) + 1);
    if (!filtered)
        return (const GLubyte*)all;
    out = filtered;
    for (p = all; *p;) {
        size_t n = strcspn(p, " ");
        if (n > 0 && !Hidden(p, n)) {
            if (out != filtered)
                *out++ = ' ';
            memcpy(out, p, n);
            out += n;
        }
        p += n;
        while (*p == ' ')
            ++p;
    }
    *out = '\0';
    return (const GLubyte*)filtered;
}
