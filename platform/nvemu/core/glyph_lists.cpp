#include "glyph_lists.h"

#include "compatibility.h"
#include "context.h"
#include "context_registry.h"
#include "hooks.h"
#include "../host/host_table.h"

#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

namespace nvemu {

struct GlyphStore {
    std::mutex mutex;
    std::unordered_map<GLuint, GlyphRef> glyphs;
};

namespace {

std::atomic<long> gGlyphCount{0};

// Never destroyed: other libraries' exit handlers may still call lists.
std::mutex& StoresMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::map<const void*, std::shared_ptr<GlyphStore>>& Stores() {
    static auto* stores = new std::map<const void*, std::shared_ptr<GlyphStore>>;
    return *stores;
}

// Under the store's mutex.
void Forget(GlyphStore& store, GLuint list) {
    if (store.glyphs.erase(list) > 0)
        --gGlyphCount;
}

// A glBitmap now reads its image from a pixel unpack buffer (its pointer an offset there).
bool UnpackBufferBound() {
    GLint buffer = 0;
    // Pixel buffer objects came with GL 2.1; before that the query is an error.
    if (HostVersion() >= 21)
        NVEMU_HOST(glGetIntegerv)(GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer);
    return buffer != 0;
}

// The unpack state glBitmap reads its image with now; false when the image comes from a pixel
// unpack buffer, which the layer does not read.
bool CurrentUnpack(BitmapUnpack& unpack) {
    if (UnpackBufferBound())
        return false;
    GLint lsbFirst = 0;
    NVEMU_HOST(glGetIntegerv)(GL_UNPACK_ALIGNMENT, &unpack.alignment);
    NVEMU_HOST(glGetIntegerv)(GL_UNPACK_ROW_LENGTH, &unpack.rowLength);
    NVEMU_HOST(glGetIntegerv)(GL_UNPACK_SKIP_ROWS, &unpack.skipRows);
    NVEMU_HOST(glGetIntegerv)(GL_UNPACK_SKIP_PIXELS, &unpack.skipPixels);
    NVEMU_HOST(glGetIntegerv)(GL_UNPACK_LSB_FIRST, &lsbFirst);
    unpack.lsbFirst = lsbFirst != 0;
    return true;
}

} // namespace

void GlyphDefinitionBegins(Context& context, GLuint list) {
    context.core.glyphDefinition = GlyphDefinition{list, 0, false, nullptr};
}

void GlyphBitmapCompiled(Context& context, GLsizei width, GLsizei height, GLfloat xorig,
                         GLfloat yorig, GLfloat xmove, GLfloat ymove, const GLubyte* bitmap) {
    GlyphDefinition& definition = context.core.glyphDefinition;
    if (definition.list == 0 || ++definition.bitmaps > 1 || definition.other)
        return;
    BitmapUnpack unpack;
    if (width < 0 || height < 0 || context.core.inBeginEnd || !CurrentUnpack(unpack)) {
        definition.other = true;
        return;
    }
    auto glyph = std::make_shared<Glyph>();
    glyph->width = width;
    glyph->height = height;
    glyph->xorig = xorig;
    glyph->yorig = yorig;
    glyph->xmove = xmove;
    glyph->ymove = ymove;
    glyph->rows = UnpackBitmap(unpack, width, height, bitmap);
    definition.glyph = std::move(glyph);
}

void GlyphCommandCompiled(Context* context) {
    if (context != nullptr && context->core.listMode != 0)
        context->core.glyphDefinition.other = true;
}

void GlyphDefinitionEnds(Context& context) {
    GlyphDefinition definition = std::move(context.core.glyphDefinition);
    context.core.glyphDefinition = GlyphDefinition{};
    if (definition.list == 0)
        return;
    const bool glyph = definition.bitmaps == 1 && !definition.other && definition.glyph;
    // A list the layer knew nothing of stays unknown without touching the store.
    if (!glyph && gGlyphCount.load(std::memory_order_relaxed) == 0)
        return;
    std::shared_ptr<GlyphStore> store = GlyphStoreOf(context.glxContext);
    std::lock_guard<std::mutex> lock(store->mutex);
    Forget(*store, definition.list);
    if (glyph) {
        store->glyphs[definition.list] = std::move(definition.glyph);
        ++gGlyphCount;
    }
}

void GlyphListsDeleted(Context& context, GLuint first, GLsizei count) {
    if (count <= 0 || gGlyphCount.load(std::memory_order_relaxed) == 0)
        return;
    std::shared_ptr<GlyphStore> store = GlyphStoreOf(context.glxContext);
    std::lock_guard<std::mutex> lock(store->mutex);
    const GLuint range = static_cast<GLuint>(count);
    if (range > store->glyphs.size()) {
        for (auto it = store->glyphs.begin(); it != store->glyphs.end();)
            if (it->first - first < range) {
                it = store->glyphs.erase(it);
                --gGlyphCount;
            } else {
                ++it;
            }
        return;
    }
    for (GLuint i = 0; i < range; ++i)
        Forget(*store, first + i);
}

std::shared_ptr<GlyphStore> GlyphStoreOf(const void* glxContext) {
    std::lock_guard<std::mutex> lock(StoresMutex());
    std::shared_ptr<GlyphStore>& store = Stores()[glxContext];
    if (!store)
        store = std::make_shared<GlyphStore>();
    return store;
}

void GlyphStoresShared(const void* created, const void* shareWith) {
    std::shared_ptr<GlyphStore> store = GlyphStoreOf(shareWith);
    std::lock_guard<std::mutex> lock(StoresMutex());
    Stores()[created] = std::move(store);
}

void GlyphStoreContextDestroyed(const void* glxContext) {
    std::shared_ptr<GlyphStore> store;
    {
        std::lock_guard<std::mutex> lock(StoresMutex());
        auto found = Stores().find(glxContext);
        if (found == Stores().end())
            return;
        store = std::move(found->second);
        Stores().erase(found);
    }
    // The last context of the group takes its lists, and so its glyphs, with it.
    if (store.use_count() == 1) {
        std::lock_guard<std::mutex> lock(store->mutex);
        gGlyphCount -= static_cast<long>(store->glyphs.size());
        store->glyphs.clear();
    }
}

bool AnyGlyphs() {
    return gGlyphCount.load(std::memory_order_relaxed) > 0;
}

bool FindGlyphs(GlyphStore& store, const GLuint* lists, std::size_t count,
                std::vector<GlyphRef>& glyphs) {
    glyphs.resize(count);
    std::lock_guard<std::mutex> lock(store.mutex);
    for (std::size_t i = 0; i < count; ++i) {
        auto found = store.glyphs.find(lists[i]);
        if (found == store.glyphs.end())
            return false;
        glyphs[i] = found->second;
    }
    return true;
}

} // namespace nvemu

namespace nvemu {
namespace hooks {

void glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
              GLfloat ymove, const GLubyte* bitmap) {
    Context* context = CurrentContext();
    if (context != nullptr && context->core.listMode != 0 && context->core.compatibility) {
        GlyphBitmapCompiled(*context, width, height, xorig, yorig, xmove, ymove, bitmap);
        // A bitmap without an image draws nothing and moves the raster position, as it does
        // outside a list; some hosts refuse to compile one, of any size (Mesa: GL_OUT_OF_MEMORY,
        // nothing recorded, so the glyph loses its move). A bitmap of no size with an image is
        // what they keep, and it draws and moves the same.
        static const GLubyte kNoPixels = 0;
        if (bitmap == nullptr && width >= 0 && height >= 0 && !UnpackBufferBound()) {
            width = height = 0;
            bitmap = &kNoPixels;
        }
    }
    NVEMU_HOST(glBitmap)(width, height, xorig, yorig, xmove, ymove, bitmap);
}

} // namespace hooks
} // namespace nvemu
