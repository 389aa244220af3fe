#pragma once

// Combiner settings that together reach every input mapping, scale and bias, both dot products,
// the mux, both spare registers, the constant colours, written primary, secondary and texture
// registers, several general stages, the alpha portion and the final combiner's products; the
// demo's set-ups among them. Each case issues its calls through an interface, so the same table
// drives the CPU tests and the tests on a driver.

#include <GL/gl.h>
#include <GL/glext.h>

namespace nvemu_test {

class CombinerCalls {
  public:
    virtual ~CombinerCalls() = default;
    virtual void Input(int stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping,
                       GLenum usage) = 0;
    virtual void Output(int stage, GLenum portion, GLenum ab, GLenum cd, GLenum sum, GLenum scale,
                        GLenum bias, bool abDot, bool cdDot, bool mux) = 0;
    virtual void Final(GLenum variable, GLenum input, GLenum mapping, GLenum usage) = 0;
    // glCombinerParameterfvNV
    virtual void Parameter(GLenum pname, const float* values) = 0;
};

struct CombinerCase {
    const char* what;
    void (*set)(CombinerCalls&);
};

// The cases read texture units 0 to 3.
constexpr int kCaseTextureUnits = 4;

extern const CombinerCase kCombinerCases[];
extern const int kCombinerCaseCount;

// The demo's four set-ups, in the order it switches through them (cases of the table too).
void TextureAttenuation(CombinerCalls& c);
void PassThroughAttenuation(CombinerCalls& c);
void Texture3DAttenuation(CombinerCalls& c);
void GaussianAttenuation(CombinerCalls& c);

} // namespace nvemu_test
