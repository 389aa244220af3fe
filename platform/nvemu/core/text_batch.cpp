/*
 * Replaces the lists of a glCallLists string with one cached display list holding the composed
 * bitmap. TryBatchedCallLists resolves the names to glyphs, checks that the current state allows a
 * batch, then finds the string in the cache or composes and compiles it, and calls its list. The
 * steps hand their results on through the context's TextBatchState, whose vectors are overwritten
 * by the next call. Cached strings are given up when the application takes over their list names
 * or the context stops being current.
 */
#include "text_batch.h"

#include "compatibility.h"
#include "context.h"
#include "context_registry.h"
#include "extension_string.h"
#include "glyph_lists.h"
#include "list_names.h"
#include "../host/host_table.h"

#include <atomic>

namespace nvemu {

namespace {

// Composed strings kept per context: a program's few lines of text, redrawn frame after frame.
constexpr std::size_t kCachedStrings = 16;

// Atomic because contexts current on different threads add to the same total.
std::atomic<unsigned long> gBatchedStrings{0};

// Asks the host while the context is current. hostKnown is set last, and the caller then skips
// this for the rest of the context's life.
void LearnHost(Context& context, TextBatchState& state) {
    const char* extensions = reinterpret_cast<const char*>(NVEMU_HOST(glGetString)(GL_EXTENSIONS));
    const int version = HostVersion();
    state.indexedEnables = HasToken(extensions, "GL_EXT_direct_state_access");
    state.fragmentProgram = HasToken(extensions, "GL_ARB_fragment_program");
    state.atiFragmentShader = HasToken(extensions, "GL_ATI_fragment_shader");
    state.shaders = version >= 20;
    state.rectangles = HasToken(extensions, "GL_ARB_texture_rectangle") ||
                       HasToken(extensions, "GL_NV_texture_rectangle");
    state.version = version;
    // One unit is assumed below 1.3, where GL_MAX_TEXTURE_UNITS is not a core query and asking
    // could leave a GL error for the application to find.
    GLint units = 1;
    if (version >= 13)
        NVEMU_HOST(glGetIntegerv)(GL_MAX_TEXTURE_UNITS, &units);
    state.textureUnits = units;
    NVEMU_HOST(glGetIntegerv)(GL_MAX_TEXTURE_SIZE, &state.maxSize);
    state.store = GlyphStoreOf(context.glxContext);
    state.hostKnown = true;
}

// Looks at every unit, not just the active one. Targets are added only when the host has them,
// since an unknown enum would raise an error; a 1.3 host with rectangle textures fills all five
// entries.
bool AnyTextureEnabled(const TextBatchState& state) {
    GLenum caps[5] = {GL_TEXTURE_1D, GL_TEXTURE_2D};
    int count = 2;
    if (state.version >= 12)
        caps[count++] = GL_TEXTURE_3D;
    if (state.version >= 13)
        caps[count++] = GL_TEXTURE_CUBE_MAP;
    if (state.rectangles)
        caps[count++] = GL_TEXTURE_RECTANGLE;
    if (state.indexedEnables) {
        for (int unit = 0; unit < state.textureUnits; ++unit)
            for (int i = 0; i < count; ++i)
                if (NVEMU_HOST(glIsEnabledIndexedEXT)(caps[i], static_cast<GLuint>(unit)))
                    return true;
        return false;
    }
    // Without indexed queries the active unit itself has to be switched. It is saved here and
    // restored after the loops, also when a texture is found early. With a single unit
    // glActiveTexture is never called.
    GLint active = GL_TEXTURE0;
    if (state.textureUnits > 1)
        NVEMU_HOST(glGetIntegerv)(GL_ACTIVE_TEXTURE, &active);
    bool enabled = false;
    for (int unit = 0; unit < state.textureUnits && !enabled; ++unit) {
        if (state.textureUnits > 1)
            NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (int i = 0; i < count && !enabled; ++i)
            enabled = NVEMU_HOST(glIsEnabled)(caps[i]);
    }
    if (state.textureUnits > 1)
        NVEMU_HOST(glActiveTexture)(static_cast<GLenum>(active));
    return enabled;
}

// Hosts draw a bitmap as a textured quad of its own size, whose texture coordinates, fog and
// secondary colour are not the raster position's everywhere: one bitmap for the whole string
// draws the same fragments only while nothing reads them.
bool FragmentsTakeOnlyTheRasterColour(const TextBatchState& state) {
    auto enabled = NVEMU_HOST(glIsEnabled);
    if (enabled(GL_FOG) || (state.version >= 14 && enabled(GL_COLOR_SUM)))
        return false;
    // With separate specular colour, lighting feeds the secondary colour into fragments even while
    // GL_COLOR_SUM is off, so the test above is not enough.
    if (enabled(GL_LIGHTING) && state.version >= 12) {
        GLint control = GL_SINGLE_COLOR;
        NVEMU_HOST(glGetIntegerv)(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
        if (control == GL_SEPARATE_SPECULAR_COLOR)
            return false;
    }
    if (state.fragmentProgram && enabled(GL_FRAGMENT_PROGRAM_ARB))
        return false;
    if (state.atiFragmentShader && enabled(GL_FRAGMENT_SHADER_ATI))
        return false;
    if (state.shaders) {
        GLint program = 0;
        NVEMU_HOST(glGetIntegerv)(GL_CURRENT_PROGRAM, &program);
        if (program != 0)
            return false;
    }
    // Asked last because it can cost the most: 8 units with 5 targets take up to 40 queries when
    // nothing is enabled.
    return !AnyTextureEnabled(state);
}

// The key is the whole glyph sequence in state.glyphs, in order; list names are not compared.
// Entries with list 0 have no compiled bitmap and are passed over.
CachedString* FindString(TextBatchState& state) {
    for (CachedString& string : state.strings)
        if (string.list != 0 && string.glyphs == state.glyphs)
            return &string;
    return nullptr;
}

// The pixel-store state glBitmap reads with, saved and set to read the composed rows.
struct UnpackScope {
    // `buffer` stays 0 when the host has no pixel buffers, which also skips both glBindBuffer
    // calls.
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0, lsbFirst = 0, buffer = 0;
    bool buffers;

    explicit UnpackScope(bool withBuffers) : buffers(withBuffers) {
        auto get = NVEMU_HOST(glGetIntegerv);
        auto store = NVEMU_HOST(glPixelStorei);
        get(GL_UNPACK_ALIGNMENT, &alignment);
        get(GL_UNPACK_ROW_LENGTH, &rowLength);
        get(GL_UNPACK_SKIP_ROWS, &skipRows);
        get(GL_UNPACK_SKIP_PIXELS, &skipPixels);
        get(GL_UNPACK_LSB_FIRST, &lsbFirst);
        if (buffers)
            get(GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer);
        // The composed rows are packed to whole bytes: a 12-pixel row takes 2 bytes, while the
        // default alignment of 4 would step 4 bytes and shear the picture.
        store(GL_UNPACK_ALIGNMENT, 1);
        store(GL_UNPACK_ROW_LENGTH, 0);
        store(GL_UNPACK_SKIP_ROWS, 0);
        store(GL_UNPACK_SKIP_PIXELS, 0);
        store(GL_UNPACK_LSB_FIRST, GL_FALSE);
        // With an unpack buffer bound, glBitmap would take the layer's pointer as an offset into
        // that buffer.
        if (buffer != 0)
            NVEMU_HOST(glBindBuffer)(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    ~UnpackScope() {
        auto store = NVEMU_HOST(glPixelStorei);
        store(GL_UNPACK_ALIGNMENT, alignment);
        store(GL_UNPACK_ROW_LENGTH, rowLength);
        store(GL_UNPACK_SKIP_ROWS, skipRows);
        store(GL_UNPACK_SKIP_PIXELS, skipPixels);
        store(GL_UNPACK_LSB_FIRST, lsbFirst);
        if (buffer != 0)
            NVEMU_HOST(glBindBuffer)(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(buffer));
    }
};

// Compiles the composed string into a list of the layer's own, in the place of the string
// used longest ago; null when no list name is to be had.
CachedString* Compile(TextBatchState& state) {
    CachedString* slot = nullptr;
    if (state.strings.size() < kCachedStrings) {
        state.strings.emplace_back();
        slot = &state.strings.back();
    } else {
        // When the cache is full the smallest lastUse is replaced. Dropped entries have lastUse 0
        // and used ones at least 1, so a dropped entry goes first.
        slot = &state.strings.front();
        for (CachedString& string : state.strings)
            if (string.lastUse < slot->lastUse)
                slot = &string;
    }
    // A replaced entry keeps its list name, and glNewList below overwrites the old contents.
    if (slot->list == 0)
        slot->list = NVEMU_HOST(glGenLists)(1);
    // The entry stays in the cache with list 0; FindString skips it, and a later Compile that
    // picks it asks for a name again.
    if (slot->list == 0)
        return nullptr;
    const StringBitmap& composed = state.composed;
    {
        // glBitmap reads client memory while the list is being compiled, so the unpack state must
        // hold until glEndList. Pixel-store calls are executed at once and never enter a list.
        UnpackScope unpack(state.version >= 21);
        NVEMU_HOST(glNewList)(slot->list, GL_COMPILE);
        static const GLubyte kNoPixels = 0;
        // A string that draws nothing, such as one of blanks, still has to move the raster
        // position; an empty bitmap carries just the move.
        if (composed.layerCount == 0)
            NVEMU_HOST(glBitmap)(0, 0, 0, 0, composed.xmove, composed.ymove, &kNoPixels);
        // Every layer at the same corner: the moves before the last add -0, which changes no
        // raster position (+0 would turn a -0 into +0).
        for (int i = 0; i < composed.layerCount; ++i) {
            const bool last = i + 1 == composed.layerCount;
            // glBitmap subtracts its origin from the raster position, hence the negation: with
            // left = -2 the origin is 2 and the bitmap starts 2 pixels left of the raster
            // position.
            NVEMU_HOST(glBitmap)
            (composed.width, composed.height, static_cast<GLfloat>(-composed.left),
             static_cast<GLfloat>(-composed.bottom), last ? composed.xmove : -0.0f,
             last ? composed.ymove : -0.0f, composed.layers[i].data());
        }
        NVEMU_HOST(glEndList)();
    }
    // Copied, because the next call refills state.glyphs. The layout goes without its layers, and
    // is what a later cache hit is placed by.
    slot->glyphs = state.glyphs;
    slot->layout.left = composed.left;
    slot->layout.bottom = composed.bottom;
    slot->layout.width = composed.width;
    slot->layout.height = composed.height;
    slot->layout.layerCount = composed.layerCount;
    slot->layout.xmove = composed.xmove;
    slot->layout.ymove = composed.ymove;
    return slot;
}

} // namespace

// Nothing is drawn before the last check has passed, so on any false the caller can still run the
// original lists with the same result.
bool TryBatchedCallLists(Context& context, GLsizei n, GLenum type, const GLvoid* lists) {
    TextBatchState& state = context.core.textBatch;
    if (!state.enabled || !AnyGlyphs() || n <= 0 || lists == nullptr || context.core.inBeginEnd ||
        context.core.listMode != 0 || !context.core.compatibility)
        return false;
    if (!state.hostKnown)
        LearnHost(context, state);
    // glCallLists adds the base to each element: base 1000 and the byte 65 name list 1065.
    GLint base = 0;
    NVEMU_HOST(glGetIntegerv)(GL_LIST_BASE, &base);
    // The order matters: CallListsNames fills state.names, which FindGlyphs reads to fill
    // state.glyphs. One failure declines the whole string.
    if ((type == GL_FLOAT && !WholeFloatIds(n, lists)) ||
        !CallListsNames(static_cast<GLuint>(base), n, type, lists, state.names) ||
        !FindGlyphs(*state.store, state.names.data(), state.names.size(), state.glyphs))
        return false;
    GLboolean valid = GL_FALSE;
    NVEMU_HOST(glGetBooleanv)(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    // Each glBitmap of the lists would be ignored, its move too.
    if (!valid) {
        ++gBatchedStrings;
        return true;
    }
    // Feedback and selection report primitives instead of drawing them, and one bitmap would not
    // report what the separate glyphs do.
    GLint mode = GL_RENDER;
    NVEMU_HOST(glGetIntegerv)(GL_RENDER_MODE, &mode);
    if (mode != GL_RENDER || !FragmentsTakeOnlyTheRasterColour(state))
        return false;
    GLfloat raster[4] = {};
    NVEMU_HOST(glGetFloatv)(GL_CURRENT_RASTER_POSITION, raster);
    const GlyphRef* glyphs = state.glyphs.data();
    const std::size_t count = state.glyphs.size();
    CachedString* string = FindString(state);
    if (string == nullptr) {
        // Placement is checked before compiling, so a string that cannot be batched here does not
        // push another out of the cache.
        if (!ComposeString(glyphs, count, state.maxSize, state.composed, state.coverage) ||
            !PlacesExactly(glyphs, count, state.composed, raster[0], raster[1]))
            return false;
        string = Compile(state);
        if (string == nullptr)
            return false;
    } else if (!PlacesExactly(glyphs, count, string->layout, raster[0], raster[1])) {
        // A cached string was checked at another raster position, so it is checked again here;
        // declining keeps the entry for later calls.
        return false;
    }
    string->lastUse = ++state.clock;
    NVEMU_HOST(glCallList)(string->list);
    ++gBatchedStrings;
    return true;
}

// One unsigned comparison tests the range: with first 10 and count 5, list 12 gives 2 and matches,
// while list 9 wraps to a huge value and does not.
void TextBatchListsReplaced(Context& context, GLuint first, GLsizei count) {
    if (count <= 0)
        return;
    // The name is the application's now: forgotten, never deleted or reused.
    for (CachedString& string : context.core.textBatch.strings)
        if (string.list != 0 && string.list - first < static_cast<GLuint>(count)) {
            string.list = 0;
            string.glyphs.clear();
            string.lastUse = 0;
        }
}

void TextBatchLeavingContext(const void* next) {
    Context* context = tCurrent;
    // If `next` is the same context, nothing is left and the strings stay. glDeleteLists is not
    // allowed between Begin and End.
    if (context == nullptr || context->glxContext == next || context->core.inBeginEnd)
        return;
    for (CachedString& string : context->core.textBatch.strings)
        if (string.list != 0)
            NVEMU_HOST(glDeleteLists)(string.list, 1);
    // Only the strings go; what was learnt about the host stays, so on return they are just
    // composed and compiled again.
    context->core.textBatch.strings.clear();
}

unsigned long BatchedStrings() {
    return gBatchedStrings.load();
}

} // namespace nvemu
