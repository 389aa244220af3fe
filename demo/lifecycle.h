#pragma once

// Start-up and shutdown. DemoInit builds the window, checks the driver and makes the textures;
// GLInit sets the fixed GL state and the vertex program. Both log each step.
bool DemoInit();
bool GLInit();
void DemoShutdown();
