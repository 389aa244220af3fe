#pragma once

// One frame: input, camera and light first, then the drawing, the screenshot, the swap and the
// error report.
void UpdateFrame();
void RenderFrame();
