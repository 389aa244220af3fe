#include "lifecycle.h"

#include "window.h"

// GL objects go with the context, the quadric with the process.
void DemoShutdown() {
    window.Shutdown();
}
