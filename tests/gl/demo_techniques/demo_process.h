#pragma once

#include <string>

#include "scene_model.h"

// Starts the demo once per test process, as WinMain does, in a temporary working directory that
// holds the assets; the light's sphere is replaced by an empty list so that it hides no wall.
void StartDemoOnce();

// The decal as the demo read it; null when the start failed.
const Picture* StartedDecal();

// Everything the run has logged so far.
std::string LogText();
