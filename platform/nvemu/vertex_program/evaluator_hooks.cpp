// The vertex attribute evaluator maps on the CPU: glMap*/glGetMap* for their targets, their
// enables, and glEvalCoord*/glEvalMesh*/glEvalPoint*, which in vertex program mode evaluate the
// enabled attribute maps and issue the attributes, vertex attribute 0 last.

#include "evaluator_hooks.h"

#include "../compile/vertex_program/evaluator.h"

#include "../core/display_list.h"
#include "../core/draw_validation.h"
#include "../core/hooks.h"
#include "../host/host_table.h"

#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>

// The exported NV entry points the evaluation issues its attributes through.
#define NVEMU_NV(ret, name, params, args) extern "C" ret APIENTRY name params;
#include "../tables/nv_entry_points.def"

namespace nvemu {

namespace {

// GLenum is unsigned, so the lower bound is tested before the subtraction. For example first + 3
// gives 3, while first + kAttribMaps is one past the end and gives -1.
int MapIndex(GLenum target, GLenum first) {
    return target >= first && target < first + kAttribMaps ? static_cast<int>(target - first) : -1;
}

// The attribute map `target` names in the current context (-1 when it is none, or the vertex
// program extension is not the layer's there); `two` says which dimension.
int AttribMapIndex(const Context* context, GLenum target, bool* two) {
    if (context == nullptr || !context->core.active[kVertexSlot])
        return -1;
    // `two` also becomes true when the target is no attribute map at all, and it is left untouched
    // by the early return above. Callers must therefore test the index before they trust it.
    int index = MapIndex(target, GL_MAP1_VERTEX_ATTRIB0_4_NV);
    *two = index < 0;
    return index >= 0 ? index : MapIndex(target, GL_MAP2_VERTEX_ATTRIB0_4_NV);
}

int MaxOrder() {
    // A function static: the host is asked once, at the first call, and that answer serves all
    // later calls whatever context is current. 8 stays if the query writes nothing.
    static const int order = [] {
        GLint value = 8;
        NVEMU_HOST(glGetIntegerv)(GL_MAX_EVAL_ORDER, &value);
        return static_cast<int>(value);
    }();
    return order;
}

// Checks and stores one map for both dimensions. Errors are found before anything is written, so a
// rejected call leaves the earlier map whole.
template <typename T>
void SetMap(Context& context, AttribMap& map, double u1, double u2, GLint ustride, GLint uorder,
            double v1, double v2, GLint vstride, GLint vorder, const T* points, bool two) {
    if (context.core.inBeginEnd) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    // Strides count elements of T, not bytes, and a control point has four components, so a stride
    // below 4 would make points overlap. Equal ends of the domain are refused as well.
    bool valid = u1 != u2 && ustride >= 4 && uorder >= 1 && uorder <= MaxOrder();
    if (two)
        valid = valid && v1 != v2 && vstride >= 4 && vorder >= 1 && vorder <= MaxOrder();
    if (!valid) {
        SetError(GL_INVALID_VALUE);
        return;
    }
    // Null points on an otherwise valid call leave the map as it was and set no error.
    if (points == nullptr)
        return;
    map.u1 = static_cast<float>(u1);
    map.u2 = static_cast<float>(u2);
    map.v1 = static_cast<float>(v1);
    map.v2 = static_cast<float>(v2);
    // TakenIntoList reads this flag: evaluations become commands of a list's own only after some
    // attribute map has been stored.
    context.evaluators.defined = true;
    map.uorder = uorder;
    map.vorder = two ? vorder : 1;
    // Points are stored tightly, u outermost, whatever strides the application used. With uorder 3
    // and vorder 2 there are 4 * 3 * 2 = 24 floats, and point i = 2, j = 1 starts at (2 * 2 + 1) *
    // 4 = 20.
    map.points.assign(static_cast<std::size_t>(4 * map.uorder * map.vorder), 0.0f);
    for (int i = 0; i < map.uorder; ++i)
        for (int j = 0; j < map.vorder; ++j)
            for (int c = 0; c < 4; ++c)
                map.points[(i * map.vorder + j) * 4 + c] =
                    static_cast<float>(points[i * ustride + j * vstride + c]);
}

// The control points a glMap call reads, packed four apart, for a list (empty when the call is
// in error: it then reports that error when the list runs).
template <typename T>
std::vector<T> PackedPoints(const T* points, GLint ustride, GLint uorder, GLint vstride,
                            GLint vorder) {
    // These reads happen before SetMap has checked anything, so strides and orders are bounded
    // here first. Equal domain ends are not tested: such a call is still packed, and SetMap
    // rejects it when the list runs.
    std::vector<T> packed;
    if (points == nullptr || ustride < 4 || vstride < 4 || uorder < 1 || vorder < 1 ||
        uorder > kMaxMapOrder || vorder > kMaxMapOrder)
        return packed;
    for (int i = 0; i < uorder; ++i)
        for (int j = 0; j < vorder; ++j)
            for (int c = 0; c < 4; ++c)
                packed.push_back(points[i * ustride + j * vstride + c]);
    return packed;
}

template <typename T>
void Map1(GLenum target, T u1, T u2, GLint stride, GLint order, const T* points,
          void(APIENTRY* map)(GLenum, T, T, GLint, GLint, const T*)) {
    Context* context = CurrentContext();
    bool two = false;
    int index = AttribMapIndex(context, target, &two);
    // Targets that are no attribute map go to the host unchanged, and so does a two-dimensional
    // attribute target given to a one-dimensional call.
    if (index < 0 || two) {
        map(target, u1, u2, stride, order, points);
        return;
    }
    if (ListCompiling(context)) {
        // The application may change or free its array once the call returns, so the points are
        // copied now and the command captures the vector by value. The 4 and 1 stand for a v
        // dimension holding a single point.
        std::vector<T> packed = PackedPoints(points, stride, order, 4, 1);
        // With nothing packed the original stride is kept, so that SetMap meets the same bad value
        // later. Stride 7 and order 3 become 12 values with stride 4; stride 2 packs nothing,
        // stays 2 and gives GL_INVALID_VALUE when the list runs.
        GLint packedStride = packed.empty() ? stride : 4;
        TakeIntoList(*context, [=] {
            Map1(target, u1, u2, packedStride, order, packed.empty() ? nullptr : packed.data(),
                 map);
        });
        return;
    }
    // The v arguments are fillers: order 1 makes SetMap's inner loop run once at offset 0, and
    // `two` being false leaves them out of the checks.
    SetMap(*context, context->evaluators.map1[index], u1, u2, stride, order, 0.0, 1.0, 4, 1, points,
           false);
}

template <typename T>
void Map2(GLenum target, T u1, T u2, GLint ustride, GLint uorder, T v1, T v2, GLint vstride,
          GLint vorder, const T* points,
          void(APIENTRY* map)(GLenum, T, T, GLint, GLint, T, T, GLint, GLint, const T*)) {
    Context* context = CurrentContext();
    bool two = false;
    int index = AttribMapIndex(context, target, &two);
    if (index < 0 || !two) {
        map(target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points);
        return;
    }
    if (ListCompiling(context)) {
        std::vector<T> packed = PackedPoints(points, ustride, uorder, vstride, vorder);
        // The strides now describe the packed copy. For uorder 3 and vorder 2, u advances by 8 and
        // v by 4, so point (2, 1) begins at 2 * 8 + 4 = 20, where PackedPoints put it.
        GLint us = packed.empty() ? ustride : 4 * vorder, vs = packed.empty() ? vstride : 4;
        TakeIntoList(*context, [=] {
            Map2(target, u1, u2, us, uorder, v1, v2, vs, vorder,
                 packed.empty() ? nullptr : packed.data(), map);
        });
        return;
    }
    SetMap(*context, context->evaluators.map2[index], u1, u2, ustride, uorder, v1, v2, vstride,
           vorder, points, true);
}

// Whether evaluations now go through the attribute maps of that dimension.
bool AttribMapsApply(const Context* context, bool two) {
    // True implies a non-null context, which callers rely on when they dereference it. Only
    // GL_COMPILE is excluded; GL_COMPILE_AND_EXECUTE passes, since the evaluation must also happen
    // now.
    return context != nullptr && context->core.active[kVertexSlot] &&
           context->vertexProgram.enabled && context->core.listMode != GL_COMPILE &&
           (two ? context->evaluators.enabled2 : context->evaluators.enabled1) != 0;
}

// Issues the enabled maps' attributes at u, attribute 0 last; false when the vertex is the
// host's to issue (no attribute 0 map), after the other attributes.
bool EvalAttribMaps1(Context& context, float u) {
    // Writing attribute 0 emits the vertex with the values the other attributes hold at that
    // moment, so the loop starts at 1 and map 0 waits until after it. With enabled1 = 0b1001, map
    // 3 is issued first, then map 0.
    const EvaluatorState& e = context.evaluators;
    float value[4];
    for (int i = 1; i < kAttribMaps; ++i)
        if (e.enabled1 & (1u << i)) {
            EvaluateMap1(e.map1[i], u, value);
            ::glVertexAttrib4fvNV(static_cast<GLuint>(i), value);
        }
    if (!(e.enabled1 & 1u))
        return false;
    EvaluateMap1(e.map1[0], u, value);
    ::glVertexAttrib4fvNV(0, value);
    return true;
}

bool EvalAttribMaps2(Context& context, float u, float v) {
    const EvaluatorState& e = context.evaluators;
    float value[4], du[4], dv[4];
    // The automatic normal is built from the partial derivatives of map 0, so without that map it
    // does not apply, even if autoNormal is set.
    bool normal = e.autoNormal && (e.enabled2 & 1u);
    // Attribute 2 receives the computed normal, so its own map is skipped while the automatic
    // normal applies. The derivatives are computed for each map here but used only for map 0
    // below.
    for (int i = 1; i < kAttribMaps; ++i)
        if ((e.enabled2 & (1u << i)) && !(normal && i == 2)) {
            EvaluateMap2(e.map2[i], u, v, value, du, dv);
            ::glVertexAttrib4fvNV(static_cast<GLuint>(i), value);
        }
    if (!(e.enabled2 & 1u))
        return false;
    EvaluateMap2(e.map2[0], u, v, value, du, dv);
    // The normal has to be issued before attribute 0, or the vertex would go out with the previous
    // value of attribute 2.
    if (normal) {
        float n[4];
        MapNormal(value, du, dv, n);
        ::glVertexAttrib4fvNV(2, n);
    }
    ::glVertexAttrib4fvNV(0, value);
    return true;
}

void EvalCoord1(float u) {
    Context* context = CurrentContext();
    // The order of the two tests matters: the first proves the context non-null for the second.
    // When EvalAttribMaps1 returns false it has already issued the other attributes, and the host
    // call then supplies the vertex.
    if (!AttribMapsApply(context, false) || !EvalAttribMaps1(*context, u))
        NVEMU_HOST(glEvalCoord1f)(u);
}

void EvalCoord2(float u, float v) {
    Context* context = CurrentContext();
    if (!AttribMapsApply(context, true) || !EvalAttribMaps2(*context, u, v))
        NVEMU_HOST(glEvalCoord2f)(u, v);
}

// Evaluation leaves the current values alone; the maps' attributes are issued as current
// values, so those they write are read before and set again after. Only outside glBegin/glEnd,
// where they can be read.
class KeptCurrentAttributes {
  public:
    KeptCurrentAttributes(const Context& context, bool two) {
        const EvaluatorState& e = context.evaluators;
        // This set must match what EvalAttribMaps1 and EvalAttribMaps2 write, or a current value
        // would be lost. With enabled2 = 0b0011 and the automatic normal on, bit 2 is added to
        // give 0b0111, and attributes 1 and 2 are kept.
        unsigned written = two ? e.enabled2 : e.enabled1;
        if (two && e.autoNormal && (written & 1u))
            written |= 1u << 2;
        kept_ = written & ~1u; // attribute 0 has no current value
        for (int i = 1; i < kAttribMaps; ++i)
            if (kept_ & (1u << i))
                ::glGetVertexAttribfvNV(static_cast<GLuint>(i), GL_CURRENT_ATTRIB_NV, values_[i]);
    }
    // Writes the values back through the current context, so the object must end after glEnd and
    // while the same context is still current.
    ~KeptCurrentAttributes() {
        for (int i = 1; i < kAttribMaps; ++i)
            if (kept_ & (1u << i))
                ::glVertexAttrib4fvNV(static_cast<GLuint>(i), values_[i]);
    }
    // A copy would write the saved values back a second time, perhaps over newer ones.
    KeptCurrentAttributes(const KeptCurrentAttributes&) = delete;
    KeptCurrentAttributes& operator=(const KeptCurrentAttributes&) = delete;

  private:
    unsigned kept_ = 0;
    // Only rows whose bit is set in kept_ hold values that were read; the destructor skips the
    // others.
    float values_[kAttribMaps][4] = {};
};

// While a list is compiled, once attribute maps are defined, an evaluation outside glBegin/glEnd
// is a command of the list's own: whether the maps apply is known only when the list runs (the
// host would compile the conventional evaluation). Between glBegin and glEnd it stays the
// host's: the host draws no vertices given between two of its lists that split a primitive.
template <typename F> bool TakenIntoList(Context* context, F command) {
    // TakeIntoList stands last because it records the command, which must happen only when the
    // other tests hold. A false result tells InListOrNow to run the evaluation itself.
    return ListCompiling(context) && !context->core.inBeginEnd &&
           context->core.active[kVertexSlot] && context->evaluators.defined &&
           TakeIntoList(*context, command);
}

// glEvalCoord, with the current values kept where they can be read: outside glBegin/glEnd.
void EvalCoord1At(float u) {
    Context* context = CurrentContext();
    // Filled only when the attribute maps will write current values and those can be read. Its
    // destructor runs at the end of the function, after EvalCoord1, and so also restores them when
    // the host issued the vertex.
    std::optional<KeptCurrentAttributes> kept;
    if (AttribMapsApply(context, false) && !context->core.inBeginEnd)
        kept.emplace(*context, false);
    EvalCoord1(u);
}

void EvalCoord2At(float u, float v) {
    Context* context = CurrentContext();
    std::optional<KeptCurrentAttributes> kept;
    if (AttribMapsApply(context, true) && !context->core.inBeginEnd)
        kept.emplace(*context, true);
    EvalCoord2(u, v);
}

// Runs `evaluate` now, or as the list's command while a list is compiled.
template <typename F> void InListOrNow(F evaluate) {
    // A recorded command looks up the context, enables and maps again when it runs, so it follows
    // the state of that time and not of the time of compilation.
    if (!TakenIntoList(CurrentContext(), evaluate))
        evaluate();
}

void EvalCoord1Kept(float u) {
    // The coordinate is captured by value, because a recorded command outlives this call.
    InListOrNow([u] { EvalCoord1At(u); });
}

void EvalCoord2Kept(float u, float v) {
    InListOrNow([u, v] { EvalCoord2At(u, v); });
}

// What the generated draw hooks do: validate (outside Begin/End and list compilation).
bool ValidateForHost(Context* context) {
    // True means the host call may go ahead. A draw compiled into a GL_COMPILE list is only noted,
    // not validated, and between glBegin and glEnd validation is skipped; otherwise ValidateDraw
    // decides, and false drops the call.
    if (context != nullptr && context->core.listMode == GL_COMPILE)
        ListDrawCompiled(*context);
    return context == nullptr || context->core.inBeginEnd || context->core.listMode == GL_COMPILE ||
           ValidateDraw(*context);
}

MapGrid HostGrid(bool two) {
    MapGrid grid;
    // The host fills two domain values and one segment count for a one-dimensional grid, four and
    // two for a two-dimensional one. After glMapGrid1f(10, 0, 1), un is 10 and u runs from 0 to 1.
    // glGet is an error between glBegin and glEnd, so callers rule that out first.
    GLfloat domain[4] = {0, 1, 0, 1};
    GLint segments[2] = {1, 1};
    NVEMU_HOST(glGetFloatv)(two ? GL_MAP2_GRID_DOMAIN : GL_MAP1_GRID_DOMAIN, domain);
    NVEMU_HOST(glGetIntegerv)(two ? GL_MAP2_GRID_SEGMENTS : GL_MAP1_GRID_SEGMENTS, segments);
    grid.u1 = domain[0];
    grid.u2 = domain[1];
    grid.un = segments[0];
    if (two) {
        grid.v1 = domain[2];
        grid.v2 = domain[3];
        grid.vn = segments[1];
    }
    return grid;
}

float U(const MapGrid& grid, int i) {
    return GridCoordinate(i, grid.un, grid.u1, grid.u2);
}
float V(const MapGrid& grid, int j) {
    return GridCoordinate(j, grid.vn, grid.v1, grid.v2);
}

// A mesh through the attribute maps, as glBegin/glEvalCoord/glEnd (the layer's, so they
// validate); false leaves it to the host.
bool AttribMesh1(GLenum mode, GLint i1, GLint i2) {
    Context* context = CurrentContext();
    // Another mode is declined here, so the call reaches the host with its arguments unchanged.
    if (!AttribMapsApply(context, false) || context->core.inBeginEnd ||
        (mode != GL_POINT && mode != GL_LINE))
        return false;
    // What is recorded is the exported glEvalMesh1, so the maps and the grid are looked up afresh
    // when the list runs.
    if (ListCompiling(context))
        return TakeIntoList(*context, [=] { ::glEvalMesh1(mode, i1, i2); });
    MapGrid grid = HostGrid(false);
    // Both the grid and the current values must be read before glBegin. One object covers the
    // whole mesh, which is why the loop calls EvalCoord1 and not EvalCoord1At.
    KeptCurrentAttributes kept(*context, false);
    ::glBegin(mode == GL_POINT ? GL_POINTS : GL_LINE_STRIP);
    // Both ends are included: i1 = 0 and i2 = 4 give five vertices, hence four line segments. With
    // i2 below i1 the pair of glBegin and glEnd stays empty.
    for (int i = i1; i <= i2; ++i)
        EvalCoord1(U(grid, i));
    ::glEnd();
    return true;
}

bool AttribMesh2(GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2) {
    Context* context = CurrentContext();
    if (!AttribMapsApply(context, true) || context->core.inBeginEnd ||
        (mode != GL_POINT && mode != GL_LINE && mode != GL_FILL))
        return false;
    if (ListCompiling(context))
        return TakeIntoList(*context, [=] { ::glEvalMesh2(mode, i1, i2, j1, j2); });
    MapGrid grid = HostGrid(true);
    KeptCurrentAttributes kept(*context, true);
    if (mode == GL_FILL) {
        // One strip fills the band between rows j and j + 1, so the loop stops before j2. With i
        // from 0 to 2 and j from 0 to 1 there is one strip of six vertices, which makes two quads.
        for (int j = j1; j < j2; ++j) {
            ::glBegin(GL_QUAD_STRIP);
            for (int i = i1; i <= i2; ++i) {
                // A quad strip takes its vertices in pairs, so the lower and upper row alternate
                // at each i.
                EvalCoord2(U(grid, i), V(grid, j));
                EvalCoord2(U(grid, i), V(grid, j + 1));
            }
            ::glEnd();
        }
    } else if (mode == GL_LINE) {
        // Lines along u come first, one strip per row, then lines along v, one per column. With i
        // from 0 to 2 and j from 0 to 1 that is two strips of three vertices and three strips of
        // two.
        for (int j = j1; j <= j2; ++j) {
            ::glBegin(GL_LINE_STRIP);
            for (int i = i1; i <= i2; ++i)
                EvalCoord2(U(grid, i), V(grid, j));
            ::glEnd();
        }
        for (int i = i1; i <= i2; ++i) {
            ::glBegin(GL_LINE_STRIP);
            for (int j = j1; j <= j2; ++j)
                EvalCoord2(U(grid, i), V(grid, j));
            ::glEnd();
        }
    } else {
        ::glBegin(GL_POINTS);
        // Points need no separate primitives, so a single glBegin holds the whole grid.
        for (int j = j1; j <= j2; ++j)
            for (int i = i1; i <= i2; ++i)
                EvalCoord2(U(grid, i), V(grid, j));
        ::glEnd();
    }
    return true;
}

void EvalPoint1At(GLint i) {
    Context* context = CurrentContext();
    // The coordinate comes from the grid NoteGrid saved, not from HostGrid: glEvalPoint is allowed
    // between glBegin and glEnd, where the host cannot be queried.
    if (AttribMapsApply(context, false))
        EvalCoord1At(U(context->evaluators.grid1, i));
    else if (ValidateForHost(context))
        NVEMU_HOST(glEvalPoint1)(i);
}

void EvalPoint2At(GLint i, GLint j) {
    Context* context = CurrentContext();
    if (AttribMapsApply(context, true))
        EvalCoord2At(U(context->evaluators.grid2, i), V(context->evaluators.grid2, j));
    else if (ValidateForHost(context))
        NVEMU_HOST(glEvalPoint2)(i, j);
}

void NoteGrid(bool two, GLint un, double u1, double u2, GLint vn, double v1, double v2) {
    Context* context = CurrentContext();
    // GL rejects a grid call between glBegin and glEnd or with a count below 1, so such a call
    // must leave the saved grid alone. The host still receives it from the hooks and reports the
    // error.
    if (context == nullptr || !context->core.active[kVertexSlot] || context->core.inBeginEnd ||
        un <= 0 || (two && vn <= 0))
        return;
    MapGrid& grid = two ? context->evaluators.grid2 : context->evaluators.grid1;
    grid = MapGrid{un, vn, float(u1), float(u2), float(v1), float(v2)};
}

} // namespace

bool EvaluatorEnable(Context& context, GLenum cap, bool enable) {
    // Remembered for EvalAttribMaps2, yet false is returned so that the enable also goes on to the
    // host.
    if (cap == GL_AUTO_NORMAL) {
        context.evaluators.autoNormal = enable;
        return false;
    }
    bool two = false;
    int index = AttribMapIndex(&context, cap, &two);
    if (index < 0)
        return false;
    // One bit per map: enabling index 3 sets 0x0008 and disabling it clears that bit alone.
    // Returning true ends the call in the layer.
    std::uint16_t& bits = two ? context.evaluators.enabled2 : context.evaluators.enabled1;
    bits = static_cast<std::uint16_t>(enable ? bits | (1u << index) : bits & ~(1u << index));
    return true;
}

bool EvaluatorIsEnabled(Context& context, GLenum cap, GLboolean* result) {
    bool two = false;
    int index = AttribMapIndex(&context, cap, &two);
    if (index < 0)
        return false;
    std::uint16_t bits = two ? context.evaluators.enabled2 : context.evaluators.enabled1;
    *result = (bits >> index) & 1u ? GL_TRUE : GL_FALSE;
    return true;
}

void EvaluatorPushAttrib(Context& context) {
    EvaluatorState& e = context.evaluators;
    // Saved at every push, whatever its mask, so that entries stay paired with pops; the mask is
    // applied only on the way back.
    e.saved.push_back({e.enabled1, e.enabled2, e.autoNormal});
}

void EvaluatorPopAttrib(Context& context, GLbitfield mask) {
    EvaluatorState& e = context.evaluators;
    // A pop without a matching push changes nothing here.
    if (e.saved.empty())
        return;
    // The entry is removed even when the mask holds neither bit below; otherwise the next pop
    // would restore the wrong level.
    EvaluatorState::Saved saved = e.saved.back();
    e.saved.pop_back();
    if (mask & (GL_ENABLE_BIT | GL_EVAL_BIT)) {
        e.enabled1 = saved.enabled1;
        e.enabled2 = saved.enabled2;
        e.autoNormal = saved.autoNormal;
    }
}

namespace hooks {

// True means the query was dealt with, including when it ended in an error, and then `v` is left
// unwritten. False leaves the target to the host.
template <typename T> bool GetMap(GLenum target, GLenum query, T* v) {
    Context* context = CurrentContext();
    bool two = false;
    int index = AttribMapIndex(context, target, &two);
    if (index < 0)
        return false;
    if (context->core.inBeginEnd) {
        SetError(GL_INVALID_OPERATION);
        return true;
    }
    const AttribMap& map = two ? context->evaluators.map2[index] : context->evaluators.map1[index];
    std::vector<float> values;
    // Coefficients come back in the packed order SetMap stored, so `v` needs room for 4 * uorder *
    // vorder values: 24 for orders 3 and 2.
    if (query == GL_COEFF)
        values = map.points;
    else if (query == GL_ORDER)
        values = two ? std::vector<float>{float(map.uorder), float(map.vorder)}
                     : std::vector<float>{float(map.uorder)};
    else if (query == GL_DOMAIN)
        values = two ? std::vector<float>{map.u1, map.u2, map.v1, map.v2}
                     : std::vector<float>{map.u1, map.u2};
    else {
        SetError(GL_INVALID_ENUM);
        return true;
    }
    // Integer queries round to the nearest value, halves away from zero: 2.5 gives 3, where a
    // plain cast would give 2.
    for (std::size_t i = 0; i < values.size(); ++i)
        v[i] = static_cast<T>(std::is_integral<T>::value ? std::lround(values[i]) : values[i]);
    return true;
}
// The template's body is visible only in this file, so callers elsewhere can link to just these
// three types.
template bool GetMap(GLenum, GLenum, GLfloat*);
template bool GetMap(GLenum, GLenum, GLdouble*);
template bool GetMap(GLenum, GLenum, GLint*);

void glMap1f(GLenum target, GLfloat u1, GLfloat u2, GLint stride, GLint order,
             const GLfloat* points) {
    Map1<GLfloat>(target, u1, u2, stride, order, points, NVEMU_HOST(glMap1f));
}
void glMap1d(GLenum target, GLdouble u1, GLdouble u2, GLint stride, GLint order,
             const GLdouble* points) {
    Map1<GLdouble>(target, u1, u2, stride, order, points, NVEMU_HOST(glMap1d));
}
void glMap2f(GLenum target, GLfloat u1, GLfloat u2, GLint ustride, GLint uorder, GLfloat v1,
             GLfloat v2, GLint vstride, GLint vorder, const GLfloat* points) {
    Map2<GLfloat>(target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points,
                  NVEMU_HOST(glMap2f));
}
void glMap2d(GLenum target, GLdouble u1, GLdouble u2, GLint ustride, GLint uorder, GLdouble v1,
             GLdouble v2, GLint vstride, GLint vorder, const GLdouble* points) {
    Map2<GLdouble>(target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points,
                   NVEMU_HOST(glMap2d));
}
void glMapGrid1f(GLint un, GLfloat u1, GLfloat u2) {
    NoteGrid(false, un, u1, u2, 1, 0, 1);
    NVEMU_HOST(glMapGrid1f)(un, u1, u2);
}
void glMapGrid1d(GLint un, GLdouble u1, GLdouble u2) {
    // The saved grid narrows the doubles to float, while the host receives them in full.
    NoteGrid(false, un, u1, u2, 1, 0, 1);
    NVEMU_HOST(glMapGrid1d)(un, u1, u2);
}
void glMapGrid2f(GLint un, GLfloat u1, GLfloat u2, GLint vn, GLfloat v1, GLfloat v2) {
    NoteGrid(true, un, u1, u2, vn, v1, v2);
    NVEMU_HOST(glMapGrid2f)(un, u1, u2, vn, v1, v2);
}
void glMapGrid2d(GLint un, GLdouble u1, GLdouble u2, GLint vn, GLdouble v1, GLdouble v2) {
    NoteGrid(true, un, u1, u2, vn, v1, v2);
    NVEMU_HOST(glMapGrid2d)(un, u1, u2, vn, v1, v2);
}
void glEvalCoord1f(GLfloat u) {
    EvalCoord1Kept(u);
}
void glEvalCoord1fv(const GLfloat* u) {
    // The array is read now, so a recorded command holds the value and not the application's
    // pointer.
    EvalCoord1Kept(u[0]);
}
void glEvalCoord1d(GLdouble u) {
    // Attribute maps are evaluated in float, and the fallback is the host's float call too, so the
    // precision is reduced once, here.
    EvalCoord1Kept(static_cast<float>(u));
}
void glEvalCoord1dv(const GLdouble* u) {
    EvalCoord1Kept(static_cast<float>(u[0]));
}
void glEvalCoord2f(GLfloat u, GLfloat v) {
    EvalCoord2Kept(u, v);
}
void glEvalCoord2fv(const GLfloat* u) {
    EvalCoord2Kept(u[0], u[1]);
}
void glEvalCoord2d(GLdouble u, GLdouble v) {
    EvalCoord2Kept(static_cast<float>(u), static_cast<float>(v));
}
void glEvalCoord2dv(const GLdouble* u) {
    EvalCoord2Kept(static_cast<float>(u[0]), static_cast<float>(u[1]));
}
void glEvalMesh1(GLenum mode, GLint i1, GLint i2) {
    InListOrNow([=] {
        // AttribMesh1 draws through the layer's own glBegin, which validates; ValidateForHost is
        // needed only when it declines and the host draws the mesh.
        if (!AttribMesh1(mode, i1, i2) && ValidateForHost(CurrentContext()))
            NVEMU_HOST(glEvalMesh1)(mode, i1, i2);
    });
}
void glEvalMesh2(GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2) {
    InListOrNow([=] {
        if (!AttribMesh2(mode, i1, i2, j1, j2) && ValidateForHost(CurrentContext()))
            NVEMU_HOST(glEvalMesh2)(mode, i1, i2, j1, j2);
    });
}
void glEvalPoint1(GLint i) {
    InListOrNow([i] { EvalPoint1At(i); });
}
void glEvalPoint2(GLint i, GLint j) {
    InListOrNow([i, j] { EvalPoint2At(i, j); });
}

} // namespace hooks

} // namespace nvemu
