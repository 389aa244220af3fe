#pragma once

// One real window and GL context for the whole test process, made the way the demo makes it, in a
// temporary working directory; torn down before the process ends.
void EnsureDemoContext();
