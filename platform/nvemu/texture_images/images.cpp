/*
 * Stands between the application and the host's texture image calls, so that images in NV formats
 * are kept by the host in a substitute format. An upload is checked, given its host format, turned
 * into floats where the host lacks the type or converts it by another rule, and then noted under
 * texture name, target and level. Sub-image calls, copies, read-backs and queries look that note
 * up to choose their behaviour. Notes live in the share group, or in the context for texture 0,
 * each set behind its own mutex; border values are kept the same way.
 */
#include "image_hooks.h"

#include "../compile/fragment_program/texture_targets.h"
#include "../compile/texture_shader/formats.h"
#include "../core/module_contract.h"
#include "../core/companions.h"
#include "../core/context.h"
#include "../core/display_list.h"
#include "../core/hooks.h"
#include "../core/host_changes.h"
#include "../core/layer_entry_points.h"
#include "../host/host_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace nvemu {

namespace {

// The context whose texture shader emulation handles the call, or null (then the host does).
Context* Emulating() {
    Context* context = CurrentContext();
    // Between glBegin and glEnd the layer steps aside as well, so the host sees the call unchanged
    // and raises the error itself.
    if (context == nullptr || context->core.inBeginEnd ||
        !context->core.active[kTextureShaderSlot]) {
        return nullptr;
    }
    return context;
}

TextureImages& Images(Context& context) {
    return context.textureShader.images;
}

// The records of the texture object `name`: the share group's, or the context's for name 0.
ImageRecords& RecordsOf(Context& context, GLuint name) {
    TextureImages& images = Images(context);
    // Texture 0 is the default texture, which GL does not share between contexts. Two contexts may
    // hold different images in it, so its notes must not land in the shared set.
    return name != 0 ? *images.shared : images.own;
}

// Gives the glGet name that reads which texture is bound to a target. The six cube faces are
// folded into the cube map first, because only the cube as a whole has a binding.
GLenum BindingOf(GLenum target) {
    if (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z) {
        target = GL_TEXTURE_CUBE_MAP;
    }
    const TextureTarget* row = FindTextureTarget(target);
    return row != nullptr ? row->binding : GLenum(GL_NONE); // none for proxies
}

// Builds the key from the texture bound at this moment on the active unit, so it must be called
// while the texture meant is still bound. The key keeps the target as given: level 0 of two cube
// faces makes two keys with the same name. A target without a binding keeps name 0.
TextureImageKey KeyFor(GLenum target, GLint level) {
    GLint name = 0;
    const GLenum binding = BindingOf(target);
    if (binding != GL_NONE) {
        NVEMU_HOST(glGetIntegerv)(binding, &name);
    }
    return {static_cast<GLuint>(name), target, level};
}

// Whether any of the context's records of `what` (nvImages or borders) holds one.
template <typename Map> bool AnyRecord(Context& context, Map ImageRecords::*what) {
    TextureImages& images = Images(context);
    // Each mutex is held only while its own set is looked at, so the two are not held together and
    // need no lock order. Another context of the share group may add a note right after the answer
    // is given.
    for (ImageRecords* records : {images.shared.get(), &images.own}) {
        std::lock_guard<std::mutex> lock(records->mutex);
        if (!(records->*what).empty()) {
            return true;
        }
    }
    return false;
}

// Finds the NV format noted for an image of the bound texture, or null. Most of the hooks below
// take their decision from this answer, since the host can only report its substitute format.
const NvFormat* Recorded(Context& context, GLenum target, GLint level) {
    if (!AnyRecord(context, &ImageRecords::nvImages)) {
        return nullptr; // asks the host nothing
    }
    // The key is made before the lock is taken, because KeyFor calls the host and the mutex should
    // not be held during that call. The other users of the records keep the same order.
    const TextureImageKey key = KeyFor(target, level);
    ImageRecords& records = RecordsOf(context, key.name);
    std::lock_guard<std::mutex> lock(records.mutex);
    const auto found = records.nvImages.find(key);
    return found == records.nvImages.end() ? nullptr : found->second;
}

// Notes what the host now holds at (target, level): an NV format when the host took the image
// in that format's host format.
void Record(Context& context, GLenum target, GLint level, const NvFormat* nv) {
    // With no NV image noted there is nothing to erase, so programs that use plain textures are
    // spared the host queries.
    if (nv == nullptr && !HasNvImages(context)) {
        return;
    }
    const TextureImageKey key = KeyFor(target, level);
    GLint internal = 0;
    // The upload may have failed, so the host's own answer decides. A note is made only if the
    // level reports nv->host; otherwise an older note for the key is dropped. The query goes
    // straight to the host because the hook of the same name would answer with the NV format.
    if (nv != nullptr) {
        NVEMU_HOST(glGetTexLevelParameteriv)(target, level, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    }
    ImageRecords& records = RecordsOf(context, key.name);
    std::lock_guard<std::mutex> lock(records.mutex);
    if (nv != nullptr && static_cast<GLenum>(internal) == nv->host) {
        records.nvImages[key] = nv;
    } else {
        records.nvImages.erase(key);
    }
}

// What the layer notes of an image call: at once, or, while a list is compiled (the host's list
// keeps the call), as a command of the list that notes it each time the list defines the image.
template <typename F> void WhenRun(Context& context, F note) {
    // When the list is replayed the note runs on the context current then, which need not be the
    // one that compiled it, so the context is looked up again and not captured. The note itself is
    // copied into the command and must hold its data by value. If TakeIntoList declines, the note
    // is made at once.
    if (ListCompiling(&context) && TakeIntoList(context, [note] {
            if (Context* current = CurrentContext()) {
                note(*current);
            }
        })) {
        return;
    }
    note(context);
}

// Puts Record off until the image call takes effect. The key is made at that time too, so a list
// replayed with another texture bound notes the image under that other texture.
void Noted(Context& context, GLenum target, GLint level, const NvFormat* nv) {
    WhenRun(context, [target, level, nv](Context& c) { Record(c, target, level, nv); });
}

// Runs `call` with the host's pixel transfer scales and biases of the first components set to
// the NV ones of `external` (the host applies its colour ones to every upload).
template <typename F> void WithNvTransfer(Context& context, GLenum external, F call) {
    float scale[4], bias[4];
    int count = 0;
    // When this gives false, the host's transfer state is left untouched and the call simply runs.
    if (!NvTransferFor(Images(context).transfer, external, scale, bias, &count)) {
        call();
        return;
    }
    static const GLenum kScale[4] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE};
    static const GLenum kBias[4] = {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS};
    float savedScale[4], savedBias[4];
    // Each host value is read before it is overwritten and put back after the call. Only the first
    // `count` components change: with a count of 2, red and green get the NV values while blue and
    // alpha keep the application's. The restore is plain code after the call, so `call` has to
    // return normally.
    for (int i = 0; i < count; ++i) {
        NVEMU_HOST(glGetFloatv)(kScale[i], &savedScale[i]);
        NVEMU_HOST(glGetFloatv)(kBias[i], &savedBias[i]);
        NVEMU_HOST(glPixelTransferf)(kScale[i], scale[i]);
        NVEMU_HOST(glPixelTransferf)(kBias[i], bias[i]);
    }
    call();
    for (int i = 0; i < count; ++i) {
        NVEMU_HOST(glPixelTransferf)(kScale[i], savedScale[i]);
        NVEMU_HOST(glPixelTransferf)(kBias[i], savedBias[i]);
    }
}

// Where group (i, j, k) of an image lies under the pack or unpack state, in bytes from the
// image's start: `components` elements of `element` bytes a group.
struct PixelLayout {
    // All but `element` and `swap` are byte distances, with alignment padding included in `row`
    // and `image`. `skip` is where group (0, 0, 0) lies.
    std::size_t group = 0, row = 0, image = 0, skip = 0;
    std::size_t element = 0;
    bool swap = false;
    std::size_t Offset(GLsizei i, GLsizei j, GLsizei k) const {
        return skip + static_cast<std::size_t>(k) * image + static_cast<std::size_t>(j) * row +
               static_cast<std::size_t>(i) * group;
    }
};

// Reads the application's pixel store state from the host and turns it into byte distances. For
// example, 3 components of 1 byte, width 5, height 2 and alignment 4 give a group of 3 and a row
// of 15, padded to 16, so an image of 32. Skipping 1 row and 2 pixels makes skip 16 + 6 = 22, and
// group (1, 1, 0) lies at 22 + 16 + 3 = 41.
PixelLayout Layout(bool pack, GLsizei width, GLsizei height, std::size_t element, int components) {
    GLint rowLength = 0, skipPixels = 0, skipRows = 0, imageHeight = 0, skipImages = 0, swap = 0;
    GLint alignment = 4;
    NVEMU_HOST(glGetIntegerv)(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH, &rowLength);
    NVEMU_HOST(glGetIntegerv)(pack ? GL_PACK_SKIP_PIXELS : GL_UNPACK_SKIP_PIXELS, &skipPixels);
    NVEMU_HOST(glGetIntegerv)(pack ? GL_PACK_SKIP_ROWS : GL_UNPACK_SKIP_ROWS, &skipRows);
    NVEMU_HOST(glGetIntegerv)(pack ? GL_PACK_IMAGE_HEIGHT : GL_UNPACK_IMAGE_HEIGHT, &imageHeight);
    NVEMU_HOST(glGetIntegerv)(pack ? GL_PACK_SKIP_IMAGES : GL_UNPACK_SKIP_IMAGES, &skipImages);
    NVEMU_HOST(glGetIntegerv)(pack ? GL_PACK_SWAP_BYTES : GL_UNPACK_SWAP_BYTES, &swap);
    NVEMU_HOST(glGetIntegerv)(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT, &alignment);
    PixelLayout layout;
    layout.element = element;
    layout.group = element * static_cast<std::size_t>(components);
    // A row length of 0 stands for the image's own width; the image height below works the same
    // way.
    layout.row = layout.group * static_cast<std::size_t>(rowLength > 0 ? rowLength : width);
    // Rows start at the alignment unless the elements are at least that large.
    const std::size_t a = alignment > 0 ? static_cast<std::size_t>(alignment) : 1;
    if (element < a) {
        layout.row = (layout.row + a - 1) / a * a;
    }
    layout.image = layout.row * static_cast<std::size_t>(imageHeight > 0 ? imageHeight : height);
    layout.skip = static_cast<std::size_t>(skipImages) * layout.image +
                  static_cast<std::size_t>(skipRows) * layout.row +
                  static_cast<std::size_t>(skipPixels) * layout.group;
    // Single bytes have no order to swap, so the flag is kept only for wider elements.
    layout.swap = swap != 0 && element > 1;
    return layout;
}

// The bit position of component n (0 to 3) of the two signed packed types.
int Shift(GLenum type, int n) {
    // For GL_UNSIGNED_INT_S8_S8_8_8_NV the components 0 to 3 sit at bits 24, 16, 8 and 0, the
    // first in the top byte. For the reversed type they sit at 0, 8, 16 and 24.
    return type == GL_UNSIGNED_INT_S8_S8_8_8_NV ? 24 - 8 * n : 8 * n;
}

// Client memory, or the pixel buffer bound to `binding` mapped for the call, at `pixels`.
class PixelMemory {
  public:
    // `binding` and `target` must name the same binding point. With a buffer bound there, `pixels`
    // is not an address but a byte offset into the buffer, so it is added to the mapped start. If
    // mapping fails, or client memory is given as null, bytes() is null and the user has to test
    // for it.
    PixelMemory(GLenum binding, GLenum target, GLenum access, const GLvoid* pixels)
        : target_(target) {
        GLint buffer = 0;
        NVEMU_HOST(glGetIntegerv)(binding, &buffer);
        if (buffer == 0) {
            // One class serves both reading and writing, so const is cast away here. Users that
            // ask for GL_READ_ONLY must not write through bytes().
            base_ = static_cast<unsigned char*>(const_cast<GLvoid*>(pixels));
            return;
        }
        void* mapped = NVEMU_HOST(glMapBuffer)(target, access);
        mapped_ = mapped != nullptr;
        base_ = mapped
                    ? static_cast<unsigned char*>(mapped) + reinterpret_cast<std::uintptr_t>(pixels)
                    : nullptr;
    }
    ~PixelMemory() {
        // Unmapping goes through the binding point, so the same buffer has to be bound when the
        // object ends as when it began. Client memory and failed mappings leave the flag false and
        // nothing to undo.
        if (mapped_) {
            NVEMU_HOST(glUnmapBuffer)(target_);
        }
    }
    // A copy would unmap the same buffer a second time.
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;
    unsigned char* bytes() const { return base_; }

  private:
    GLenum target_;
    unsigned char* base_ = nullptr;
    bool mapped_ = false;
};

// Each element of an image under the pack or unpack state, in order: `visit(bytes)` is given
// the element's bytes (already in the machine's order) and its index among the floats.
template <typename F>
void EachElement(const PixelLayout& layout, GLsizei width, GLsizei height, GLsizei depth,
                 unsigned char* base, F visit) {
    // `at` counts on across rows and images without their padding, so it indexes a tightly packed
    // array: with 3 components the third group of the first row has 6, 7 and 8. Packed types are
    // laid out as a single component, so there it counts texels. The bytes are handed over as they
    // lie in memory, and visitors apply the swap through LoadElement.
    const std::size_t components = layout.group / layout.element;
    std::size_t at = 0;
    for (GLsizei k = 0; k < depth; ++k) {
        for (GLsizei j = 0; j < height; ++j) {
            for (GLsizei i = 0; i < width; ++i) {
                unsigned char* group = base + layout.Offset(i, j, k);
                for (std::size_t n = 0; n < components; ++n, ++at) {
                    unsigned char* bytes = group + n * layout.element;
                    visit(bytes, at);
                }
            }
        }
    }
}

// Copies one element, its bytes swapped when the layout says.
void LoadElement(const PixelLayout& layout, const unsigned char* from, unsigned char* to) {
    // Reversing the bytes is its own inverse, so the same function serves loading from client
    // memory and storing to it. A swapped 2-byte element gives to[0] = from[1] and to[1] =
    // from[0]. The two ranges must not overlap, or bytes already written would be read again.
    for (std::size_t b = 0; b < layout.element; ++b) {
        to[b] = from[layout.swap ? layout.element - 1 - b : b];
    }
}

// The packed types whose first two components are signed, unpacked into floats (signed
// components as (2c + 1) / 255) under the unpack state, for a float upload.
std::vector<float> UnpackNvPacked(GLenum type, GLsizei width, GLsizei height, GLsizei depth,
                                  const GLvoid* pixels) {
    // The vector starts as zeros. Null pixels or a buffer that can't be mapped therefore give an
    // image of zeros, still of the full size the host call will read.
    std::vector<float> texels(static_cast<std::size_t>(width) * height * depth * 4);
    // A packed texel is one element of 4 bytes, so a byte swap turns the whole word round and not
    // the components one by one.
    const PixelLayout layout = Layout(false, width, height, 4, 1);
    const PixelMemory memory(GL_PIXEL_UNPACK_BUFFER_BINDING, GL_PIXEL_UNPACK_BUFFER, GL_READ_ONLY,
                             pixels);
    if (memory.bytes() == nullptr) {
        return texels;
    }
    EachElement(
        layout, width, height, depth, memory.bytes(), [&](unsigned char* bytes, std::size_t at) {
            std::uint32_t w = 0;
            LoadElement(layout, bytes, reinterpret_cast<unsigned char*>(&w));
            for (int n = 0; n < 4; ++n) {
                // The signed bytes span [-1, 1] exactly: 127 gives 255 / 255 = 1 and -128 gives
                // -255 / 255 = -1, but 0 gives 1 / 255, so no byte stands for exactly zero. The
                // other two components are plain fractions, 255 giving 1.
                const auto c = static_cast<std::uint8_t>(w >> Shift(type, n));
                texels[4 * at + n] =
                    n < 2 ? (2.0f * static_cast<std::int8_t>(c) + 1.0f) / 255.0f : c / 255.0f;
            }
        });
    return texels;
}

// Floats (four a texel) into the signed packed types under the pack state.
void PackNvPacked(GLenum type, GLsizei width, GLsizei height, GLsizei depth,
                  const std::vector<float>& texels, GLvoid* pixels) {
    // The inverse of UnpackNvPacked, with the layout read from the pack state. It has to run while
    // the application's own pack state and pack buffer are in force.
    const PixelLayout layout = Layout(true, width, height, 4, 1);
    const PixelMemory memory(GL_PIXEL_PACK_BUFFER_BINDING, GL_PIXEL_PACK_BUFFER, GL_WRITE_ONLY,
                             pixels);
    if (memory.bytes() == nullptr) {
        return;
    }
    EachElement(
        layout, width, height, depth, memory.bytes(), [&](unsigned char* bytes, std::size_t at) {
            std::uint32_t w = 0;
            for (int n = 0; n < 4; ++n) {
                const float v = texels[4 * at + n];
                // Solves v = (2c + 1) / 255 for c and rounds: 1 gives 127 and -1 gives -128. As
                // lround rounds halves away from zero, 0 gives -0.5 and so -1. Clamping first
                // keeps c within its byte.
                const long c = n < 2 ? std::lround((std::clamp(v, -1.0f, 1.0f) * 255 - 1) / 2)
                                     : std::lround(std::clamp(v, 0.0f, 1.0f) * 255);
                // A negative c has its upper bits set as a 32-bit number: -1 is 0xFFFFFFFF. The
                // mask cuts it to 0xFF, so it can't spill into the neighbouring components.
                w |= (static_cast<std::uint32_t>(c) & 0xFFu) << Shift(type, n);
            }
            LoadElement(layout, reinterpret_cast<const unsigned char*>(&w), bytes);
        });
}

// The elements of a group in `format`, 0 for the formats whose data is not colour.
int ComponentCount(GLenum format) {
    switch (format) {
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE:
        return 1;
    case GL_LUMINANCE_ALPHA:
    case GL_RG:
    case GL_HILO_NV:
    case GL_DSDT_NV:
        return 2;
    case GL_RGB:
    case GL_BGR:
    case GL_DSDT_MAG_NV:
        return 3;
    case GL_RGBA:
    case GL_BGRA:
    case GL_DSDT_MAG_VIB_NV:
        return 4;
    // Upload and glGetTexImage take 0 as the sign not to convert signed data themselves and leave
    // it to the host.
    default:
        return 0;
    }
}

// Only these two types get the layer's own conversion. Data in GL_INT, for instance, goes to the
// host as it is.
bool IsSignedInteger(GLenum type) {
    return type == GL_BYTE || type == GL_SHORT;
}

// NV_texture_shader's signed integers: c becomes (2c + 1) / (2^b - 1), the rule of the GL of
// its time, where the host takes c / (2^(b-1) - 1).
float SignedToFloat(GLenum type, const unsigned char* bytes) {
    // As bytes, 127 gives 1, -128 gives -1 and 0 gives 1 / 255. By the host's rule 0 would stay 0,
    // which is why such data is not handed over unconverted.
    if (type == GL_BYTE) {
        return (2.0f * static_cast<std::int8_t>(bytes[0]) + 1.0f) / 255.0f;
    }
    // Copied through memcpy because the bytes come as a plain array, with no promise of alignment
    // for a 16-bit read.
    std::int16_t c = 0;
    std::memcpy(&c, bytes, sizeof c);
    return (2.0f * c + 1.0f) / 65535.0f;
}

// The inverse of SignedToFloat, rounded to the nearest step. After the clamp the result fits its
// type: for GL_SHORT, 1 gives (65535 - 1) / 2 = 32767 and -1 gives -32768. An input of 0 becomes
// -1, as in PackNvPacked.
void FloatToSigned(GLenum type, float v, unsigned char* bytes) {
    const float steps = type == GL_BYTE ? 255.0f : 65535.0f;
    const long c = std::lround((std::clamp(v, -1.0f, 1.0f) * steps - 1) / 2);
    if (type == GL_BYTE) {
        bytes[0] = static_cast<unsigned char>(static_cast<std::int8_t>(c));
    } else {
        const auto s = static_cast<std::int16_t>(c);
        std::memcpy(bytes, &s, sizeof s);
    }
}

// GL_BYTE or GL_SHORT data in `format` into floats, under the unpack state.
std::vector<float> UnpackSigned(GLenum type, GLenum format, GLsizei width, GLsizei height,
                                GLsizei depth, const GLvoid* pixels) {
    // Callers make sure that the format is one ComponentCount knows. The result holds one float
    // for each component, in the application's component order, and stays all zeros if there is no
    // memory to read.
    const int components = ComponentCount(format);
    std::vector<float> texels(static_cast<std::size_t>(width) * height * depth * components);
    const PixelLayout layout = Layout(false, width, height, type == GL_BYTE ? 1 : 2, components);
    const PixelMemory memory(GL_PIXEL_UNPACK_BUFFER_BINDING, GL_PIXEL_UNPACK_BUFFER, GL_READ_ONLY,
                             pixels);
    if (memory.bytes() == nullptr) {
        return texels;
    }
    EachElement(layout, width, height, depth, memory.bytes(),
                [&](unsigned char* bytes, std::size_t at) {
                    // Two bytes hold the larger of the two types; for GL_BYTE only the first is
                    // filled and read.
                    unsigned char element[2];
                    LoadElement(layout, bytes, element);
                    texels[at] = SignedToFloat(type, element);
                });
    return texels;
}

// Floats in `format` into GL_BYTE or GL_SHORT data, under the pack state.
void PackSigned(GLenum type, GLenum format, GLsizei width, GLsizei height, GLsizei depth,
                const std::vector<float>& texels, GLvoid* pixels) {
    // `texels` must hold width * height * depth * components floats without padding, since
    // EachElement's running index is used on it directly. Padding and skipped parts of the
    // destination are not written.
    const PixelLayout layout =
        Layout(true, width, height, type == GL_BYTE ? 1 : 2, ComponentCount(format));
    const PixelMemory memory(GL_PIXEL_PACK_BUFFER_BINDING, GL_PIXEL_PACK_BUFFER, GL_WRITE_ONLY,
                             pixels);
    if (memory.bytes() == nullptr) {
        return;
    }
    EachElement(layout, width, height, depth, memory.bytes(),
                [&](unsigned char* bytes, std::size_t at) {
                    unsigned char element[2];
                    FloatToSigned(type, texels[at], element);
                    LoadElement(layout, element, bytes);
                });
}

// Runs `call` with no pixel buffer bound to `target` (the layer's own float data is in memory).
template <typename F> void WithoutBuffer(GLenum binding, GLenum target, F call) {
    // With a pixel buffer bound, the host would take the address of the layer's float array for an
    // offset into that buffer. The binding is put back afterwards, as the application still counts
    // on it.
    GLint buffer = 0;
    NVEMU_HOST(glGetIntegerv)(binding, &buffer);
    if (buffer != 0) {
        NVEMU_HOST(glBindBuffer)(target, 0);
    }
    call();
    if (buffer != 0) {
        NVEMU_HOST(glBindBuffer)(target, static_cast<GLuint>(buffer));
    }
}

// Runs `call` with the host's unpack (or pack) state as tightly packed floats need it.
template <typename F> void WithPlainStore(bool pack, F call) {
    static const GLenum kUnpack[] = {
        GL_UNPACK_ROW_LENGTH,  GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS, GL_UNPACK_IMAGE_HEIGHT,
        GL_UNPACK_SKIP_IMAGES, GL_UNPACK_SWAP_BYTES,  GL_UNPACK_ALIGNMENT, GL_UNPACK_LSB_FIRST};
    static const GLenum kPack[] = {GL_PACK_ROW_LENGTH,   GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS,
                                   GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES, GL_PACK_SWAP_BYTES,
                                   GL_PACK_ALIGNMENT,    GL_PACK_LSB_FIRST};
    const GLenum* names = pack ? kPack : kUnpack;
    // Matched by position with both name lists, so the three must keep the same order. The seventh
    // value is the alignment; 4 adds no padding to rows of 4-byte floats. The others are 0: no
    // skips, no swapping, and row length and image height taken from the image.
    static const GLint kPlain[] = {0, 0, 0, 0, 0, 0, 4, 0};
    GLint saved[8];
    // Reads each value before replacing it, so the application's settings can be put back after
    // the call.
    for (int i = 0; i < 8; ++i) {
        NVEMU_HOST(glGetIntegerv)(names[i], &saved[i]);
        NVEMU_HOST(glPixelStorei)(names[i], kPlain[i]);
    }
    call();
    for (int i = 0; i < 8; ++i) {
        NVEMU_HOST(glPixelStorei)(names[i], saved[i]);
    }
}

// An upload in an NV format or type: `send(format, type, pixels)` makes the host call.
template <typename F>
void Upload(Context& context, const NvFormat* nv, GLenum format, GLenum type, GLsizei width,
            GLsizei height, GLsizei depth, const GLvoid* pixels, F send) {
    // The NV external format is exchanged only when it is the one belonging to the image's own
    // format; another format goes on as given.
    const GLenum hostFormat = nv != nullptr && format == nv->external ? nv->hostExternal : format;
    // GL_BYTE and GL_SHORT data for an image in one of the host's own formats keeps the host's
    // conversion.
    const bool signedData = nv != nullptr && IsSignedInteger(type) && ComponentCount(format) > 0;
    if (IsNvPackedType(type) || signedData) {
        // Checked before the sizes are used to size a vector, where a negative number would turn
        // into a huge one.
        if (width < 0 || height < 0 || depth < 0) {
            send(hostFormat, type, pixels); // the host's error
            return;
        }
        // The application's data is read first, while its unpack state and unpack buffer are still
        // in force. The wrappers below set both aside, so this can't be moved inside them.
        const std::vector<float> texels =
            signedData ? UnpackSigned(type, format, width, height, depth, pixels)
                       : UnpackNvPacked(type, width, height, depth, pixels);
        // The scales are chosen by the format the application named and not by hostFormat, which
        // no longer tells what the components mean.
        WithNvTransfer(context, format, [&] {
            WithPlainStore(false, [&] {
                WithoutBuffer(GL_PIXEL_UNPACK_BUFFER_BINDING, GL_PIXEL_UNPACK_BUFFER,
                              [&] { send(hostFormat, GLenum(GL_FLOAT), texels.data()); });
            });
        });
        return;
    }
    // The host can read these types by itself, so the data goes on in place under the
    // application's own unpack state, with at most the format name exchanged.
    WithNvTransfer(context, format, [&] { send(hostFormat, type, pixels); });
}

// glTexImage in any dimension: the NV formats become their host formats.
template <typename F>
void TexImage(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height,
              GLsizei depth, GLenum format, GLenum type, const GLvoid* pixels, F send,
              bool forward) {
    // Comes before the question whether the layer handles the call, so the change is also
    // announced when the image goes straight to the host.
    TextureObjectsChanged();
    Context* context = Emulating();
    const NvFormat* nv = context ? FindNvFormat(static_cast<GLenum>(internal)) : nullptr;
    if (nv != nullptr && IsThirdRevisionFormat(nv->internal) &&
        !CompanionActive(*context, kTextureShader3Companion)) {
        nv = nullptr; // the host's to refuse
    }
    if (context != nullptr && IsFloatFormat(static_cast<GLenum>(internal))) {
        NoteFloatImage(*context);
    }
    // With `forward` set, the call goes on unchanged even if it names an NV format.
    if (context == nullptr || forward ||
        (nv == nullptr && !IsNvExternalFormat(format) && !IsNvPackedType(type))) {
        send(internal, format, type, pixels);
        // A plain image may replace an NV one at the same level. Noting null erases the old entry,
        // which would otherwise make later calls treat the new image as NV.
        if (context != nullptr) {
            Noted(*context, target, level, nullptr);
        }
        return;
    }
    const GLenum error = CheckImageFormats(nv, format, type);
    // The host doesn't see a refused call, so both the old image and its note stay as they were.
    if (error != GL_NO_ERROR) {
        SetError(error);
        return;
    }
    const GLint hostInternal = nv ? static_cast<GLint>(nv->host) : internal;
    // The lambda puts the substitute internal format in place, so Upload need only deal with the
    // format, type and data.
    Upload(*context, nv, format, type, width, height, depth, pixels,
           [&](GLenum f, GLenum t, const GLvoid* p) { send(hostInternal, f, t, p); });
    // Has to follow the upload, because Record asks the host what the level now holds.
    Noted(*context, target, level, nv);
}

// Updates part of an image in any dimension. The NV format comes from the record, since the call
// names no internal format, and no new note is needed because the update leaves the image's format
// as it was.
template <typename F>
void TexSubImage(GLenum target, GLint level, GLsizei width, GLsizei height, GLsizei depth,
                 GLenum format, GLenum type, const GLvoid* pixels, F send) {
    // With GL_GENERATE_MIPMAP on, it defines the other levels.
    TextureObjectsChanged();
    Context* context = Emulating();
    if (context == nullptr) {
        send(format, type, pixels);
        return;
    }
    const NvFormat* nv = Recorded(*context, target, level);
    // Neither the image nor the data has anything of NV's, so the host can do the whole work.
    if (nv == nullptr && !IsNvExternalFormat(format) && !IsNvPackedType(type)) {
        send(format, type, pixels);
        return;
    }
    const GLenum error = CheckSubImageFormat(nv, format, type);
    if (error != GL_NO_ERROR) {
        SetError(error);
        return;
    }
    Upload(*context, nv, format, type, width, height, depth, pixels, send);
}

// Takes null, and then gives false, so it can be handed CurrentContext() directly.
bool TextureShader3DAllowed(Context* context) {
    return context != nullptr && CompanionActive(*context, kTextureShader2Companion);
}

// Copies from the framebuffer into texture offset or HILO images are refused.
bool CopyRefused(const NvFormat* nv) {
    // Null stands for the host's own formats, which are left to the host to judge. NV formats of
    // the Rgba type may be copied into.
    return nv != nullptr && nv->type != FormatType::Rgba;
}

// (2c + 1) / (2^32 - 1), the signed integer to float conversion of texture parameters.
float SignedIntegerToFloat(GLint value) {
    // Worked out in double, since 2 * value + 1 would overflow an int and needs more digits than a
    // float has. The ends of the range map exactly: 2147483647 gives 1 and -2147483648 gives -1.
    return static_cast<float>((2.0 * value + 1.0) / 4294967295.0);
}

} // namespace

void NoteFloatImage(Context& context) {
    // One flag for the whole share group. Nothing here clears it, so it can stay set after the
    // last such image is gone: true means there may be one.
    Images(context).shared->floatImages = true;
}

bool HasFloatImages(Context& context) {
    return Images(context).shared->floatImages;
}

bool HasNvImages(Context& context) {
    return AnyRecord(context, &ImageRecords::nvImages);
}

const NvFormat* BoundImageFormat(Context& context, GLenum target, GLint level) {
    return Recorded(context, target, level);
}

namespace hooks {

// The missing dimensions are passed as 1 and not 0, since the shared code multiplies all three to
// size its float array. The border is needed by the host alone, so only the lambda carries it.
void glTexImage1D(GLenum target, GLint level, GLint internal, GLsizei width, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels) {
    TexImage(
        target, level, internal, width, 1, 1, format, type, pixels,
        [&](GLint i, GLenum f, GLenum t, const GLvoid* p) {
            NVEMU_HOST(glTexImage1D)(target, level, i, width, border, f, t, p);
        },
        false);
}

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    TexImage(
        target, level, internal, width, height, 1, format, type, pixels,
        [&](GLint i, GLenum f, GLenum t, const GLvoid* p) {
            NVEMU_HOST(glTexImage2D)(target, level, i, width, height, border, f, t, p);
        },
        false);
}

void glTexImage3D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height,
                  GLsizei depth, GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    // 3D images take the NV formats with the second revision only.
    TexImage(
        target, level, internal, width, height, depth, format, type, pixels,
        [&](GLint i, GLenum f, GLenum t, const GLvoid* p) {
            NVEMU_HOST(glTexImage3D)(target, level, i, width, height, depth, border, f, t, p);
        },
        !TextureShader3DAllowed(CurrentContext()));
}

void glTexSubImage1D(GLenum target, GLint level, GLint x, GLsizei width, GLenum format, GLenum type,
                     const GLvoid* pixels) {
    TexSubImage(target, level, width, 1, 1, format, type, pixels,
                [&](GLenum f, GLenum t, const GLvoid* p) {
                    NVEMU_HOST(glTexSubImage1D)(target, level, x, width, f, t, p);
                });
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                     GLenum format, GLenum type, const GLvoid* pixels) {
    TexSubImage(target, level, width, height, 1, format, type, pixels,
                [&](GLenum f, GLenum t, const GLvoid* p) {
                    NVEMU_HOST(glTexSubImage2D)(target, level, x, y, width, height, f, t, p);
                });
}

void glTexSubImage3D(GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei width,
                     GLsizei height, GLsizei depth, GLenum format, GLenum type,
                     const GLvoid* pixels) {
    TexSubImage(target, level, width, height, depth, format, type, pixels,
                [&](GLenum f, GLenum t, const GLvoid* p) {
                    NVEMU_HOST(glTexSubImage3D)
                    (target, level, x, y, z, width, height, depth, f, t, p);
                });
}

void glCopyTexImage1D(GLenum target, GLint level, GLenum internal, GLint x, GLint y, GLsizei width,
                      GLint border) {
    TextureObjectsChanged();
    Context* context = Emulating();
    const NvFormat* nv = context ? FindNvFormat(internal) : nullptr;
    // The host would be given only its substitute format and has no way to know the rule, so the
    // refusal has to come from here, before the copy is made.
    if (CopyRefused(nv)) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    NVEMU_HOST(glCopyTexImage1D)(target, level, nv ? nv->host : internal, x, y, width, border);
    // Done for plain formats as well, where nv is null and the note of an NV image formerly at
    // this level is erased.
    if (context != nullptr) {
        Noted(*context, target, level, nv);
    }
}

void glCopyTexImage2D(GLenum target, GLint level, GLenum internal, GLint x, GLint y, GLsizei width,
                      GLsizei height, GLint border) {
    TextureObjectsChanged();
    Context* context = Emulating();
    const NvFormat* nv = context ? FindNvFormat(internal) : nullptr;
    if (CopyRefused(nv)) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    NVEMU_HOST(glCopyTexImage2D)
    (target, level, nv ? nv->host : internal, x, y, width, height, border);
    // Follows the copy for the same reason as in TexImage: the note depends on what the host
    // reports for the level afterwards.
    if (context != nullptr) {
        Noted(*context, target, level, nv);
    }
}

void glCopyTexSubImage1D(GLenum target, GLint level, GLint xoffset, GLint x, GLint y,
                         GLsizei width) {
    TextureObjectsChanged();
    Context* context = Emulating();
    // No internal format is named in this call, so the record of the destination decides. The copy
    // doesn't change that format, and nothing is noted afterwards.
    if (context != nullptr && CopyRefused(Recorded(*context, target, level))) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    NVEMU_HOST(glCopyTexSubImage1D)(target, level, xoffset, x, y, width);
}

void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                         GLsizei width, GLsizei height) {
    TextureObjectsChanged();
    Context* context = Emulating();
    if (context != nullptr && CopyRefused(Recorded(*context, target, level))) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    NVEMU_HOST(glCopyTexSubImage2D)(target, level, xoffset, yoffset, x, y, width, height);
}

void glCopyTexSubImage3D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset,
                         GLint x, GLint y, GLsizei width, GLsizei height) {
    TextureObjectsChanged();
    Context* context = Emulating();
    if (context != nullptr && CopyRefused(Recorded(*context, target, level))) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    NVEMU_HOST(glCopyTexSubImage3D)(target, level, xoffset, yoffset, zoffset, x, y, width, height);
}

// NV_texture_shader, Errors: INVALID_ENUM for the HILO and texture offset formats and the
// signed packed types outside texture images (the host answers INVALID_OPERATION for some).
bool ReadPixelsRefused(GLint, GLint, GLsizei, GLsizei, GLenum format, GLenum type, GLvoid*) {
    // Takes the arguments of glReadPixels, though only format and type matter. True means the
    // error has been set and the read must not go on to the host.
    if (Emulating() == nullptr || (!IsNvExternalFormat(format) && !IsNvPackedType(type))) {
        return false;
    }
    SetError(GL_INVALID_ENUM);
    return true;
}

void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels) {
    Context* context = Emulating();
    if (context == nullptr) {
        NVEMU_HOST(glGetTexImage)(target, level, format, type, pixels);
        return;
    }
    const NvFormat* nv = Recorded(*context, target, level);
    const GLenum error = CheckGetImageFormat(nv, format);
    // The packed types hold four components, which of the NV formats only GL_DSDT_MAG_VIB_NV
    // supplies in that shape. An error found by the format check comes first and is reported
    // instead.
    if (error == GL_NO_ERROR && IsNvPackedType(type) && format != GL_DSDT_MAG_VIB_NV) {
        SetError(GL_INVALID_OPERATION);
        return;
    }
    if (error != GL_NO_ERROR) {
        SetError(error);
        return;
    }
    const GLenum hostFormat = nv != nullptr && format == nv->external ? nv->hostExternal : format;
    // The same choice as in Upload, so that signed data written by this layer's rule is read back
    // by it: byte 0 goes in as 1 / 255 and comes out as 0 again.
    const bool signedData = nv != nullptr && IsSignedInteger(type) && ComponentCount(format) > 0;
    if (IsNvPackedType(type) || signedData) {
        // The host has no such type, or converts by another rule: read floats, pack them here.
        GLint size[3] = {0, 0, 0};
        // The array handed to the host is sized from these, so they are asked of the host for
        // exactly this target and level. A level without a width makes it empty.
        NVEMU_HOST(glGetTexLevelParameteriv)(target, level, GL_TEXTURE_WIDTH, &size[0]);
        NVEMU_HOST(glGetTexLevelParameteriv)(target, level, GL_TEXTURE_HEIGHT, &size[1]);
        NVEMU_HOST(glGetTexLevelParameteriv)(target, level, GL_TEXTURE_DEPTH, &size[2]);
        // Packed types are always read as four floats a texel, the number PackNvPacked expects.
        const int components = signedData ? ComponentCount(format) : 4;
        std::vector<float> texels(static_cast<std::size_t>(size[0]) * size[1] * size[2] *
                                  components);
        WithNvTransfer(*context, format, [&] {
            WithPlainStore(true, [&] {
                WithoutBuffer(GL_PIXEL_PACK_BUFFER_BINDING, GL_PIXEL_PACK_BUFFER, [&] {
                    NVEMU_HOST(glGetTexImage)(target, level, hostFormat, GL_FLOAT, texels.data());
                });
            });
        });
        // Packing waits until the wrappers have put the application's pack state and pack buffer
        // back, because Layout and PixelMemory read both to find where the data goes.
        if (signedData) {
            PackSigned(type, format, size[0], size[1], size[2], texels, pixels);
        } else {
            PackNvPacked(type, size[0], size[1], size[2], texels, pixels);
        }
        return;
    }
    WithNvTransfer(*context, format, [&] {
        NVEMU_HOST(glGetTexImage)(target, level, hostFormat, type, pixels);
    });
}

// Serves the integer and the float query, with T following from params and the host function.
// Questions about an NV image are answered from its format's description, as the host would
// describe its substitute; other questions go to the host.
template <typename T>
void GetTexLevelParameter(GLenum target, GLint level, GLenum pname, T* params,
                          void(APIENTRY* host)(GLenum, GLint, GLenum, T*)) {
    Context* context = Emulating();
    if (context != nullptr) {
        const NvFormat* nv = Recorded(*context, target, level);
        if (nv != nullptr && pname == GL_TEXTURE_INTERNAL_FORMAT) {
            *params = static_cast<T>(nv->internal);
            return;
        }
        // A negative size means that this parameter is not one the NV format answers for, and the
        // host is asked below.
        if (nv != nullptr && NvComponentSize(*nv, pname) >= 0) {
            *params = static_cast<T>(NvComponentSize(*nv, pname));
            return;
        }
        // The range test rests on the NV component size names being consecutive values from HI to
        // MAG.
        if (nv == nullptr && pname >= GL_TEXTURE_HI_SIZE_NV && pname <= GL_TEXTURE_MAG_SIZE_NV) {
            *params = 0; // the host's formats have none of these components
            return;
        }
    }
    host(target, level, pname, params);
}

void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params) {
    GetTexLevelParameter(target, level, pname, params, NVEMU_HOST(glGetTexLevelParameteriv));
}

void glGetTexLevelParameterfv(GLenum target, GLint level, GLenum pname, GLfloat* params) {
    GetTexLevelParameter(target, level, pname, params, NVEMU_HOST(glGetTexLevelParameterfv));
}

// The border values are the host's border colour, which the layer sets unclamped through
// GL_TEXTURE_BORDER_VALUES_NV and clamped to [0, 1] through GL_TEXTURE_BORDER_COLOR.
void SetBorder(Context& context, GLenum target, GLenum pname, const float* values) {
    // Copied into an array and not kept as a pointer: the note below may run when a list is
    // replayed, long after the caller's values are gone.
    std::array<float, 4> border;
    for (int i = 0; i < 4; ++i) {
        border[i] =
            pname == GL_TEXTURE_BORDER_COLOR ? std::clamp(values[i], 0.0f, 1.0f) : values[i];
    }
    NVEMU_HOST(glTexParameterfv)(target, GL_TEXTURE_BORDER_COLOR, border.data());
    WhenRun(context, [target, border](Context& c) {
        // A border belongs to the texture as a whole, so -1 stands in for the level. Border() must
        // build its key with the same number to find the entry.
        const TextureImageKey key = KeyFor(target, -1);
        ImageRecords& records = RecordsOf(c, key.name);
        std::lock_guard<std::mutex> lock(records.mutex);
        records.borders[key] = border;
    });
}

// The border values as set, if they were set through the layer.
std::optional<std::array<float, 4>> Border(Context& context, GLenum target) {
    // Without a border noted anywhere the answer is known at once, and the host need not be asked
    // for the bound texture.
    if (!AnyRecord(context, &ImageRecords::borders)) {
        return std::nullopt;
    }
    const TextureImageKey key = KeyFor(target, -1);
    ImageRecords& records = RecordsOf(context, key.name);
    std::lock_guard<std::mutex> lock(records.mutex);
    const auto found = records.borders.find(key);
    if (found == records.borders.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool IsBorder(GLenum pname) {
    return pname == GL_TEXTURE_BORDER_VALUES_NV || pname == GL_TEXTURE_BORDER_COLOR;
}

// The border colour follows the extension's rules (clamped to [0, 1] into the border values)
// only on a texture whose border values the application has set; on every other texture it is
// the host's own, which may be unclamped.
bool SetsNvBorder(Context* context, GLenum target, GLenum pname) {
    // Setting GL_TEXTURE_BORDER_VALUES_NV makes the entry that Border finds, and from then on
    // GL_TEXTURE_BORDER_COLOR on that texture is clamped too: a 2.0 is stored as 1.0. Before that,
    // the 2.0 goes to the host as given. The null test must stay first, as Border needs a context.
    return context != nullptr &&
           (pname == GL_TEXTURE_BORDER_VALUES_NV ||
            (pname == GL_TEXTURE_BORDER_COLOR && Border(*context, target).has_value()));
}

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    TextureObjectsChanged();
    // The border is a set of four values, so the forms that take a single number refuse its NV
    // name.
    if (pname == GL_TEXTURE_BORDER_VALUES_NV && Emulating()) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    NVEMU_HOST(glTexParameteri)(target, pname, param);
}

void glTexParameterf(GLenum target, GLenum pname, GLfloat param) {
    TextureObjectsChanged();
    if (pname == GL_TEXTURE_BORDER_VALUES_NV && Emulating()) {
        SetError(GL_INVALID_ENUM);
        return;
    }
    NVEMU_HOST(glTexParameterf)(target, pname, param);
}

void glTexParameteriv(GLenum target, GLenum pname, const GLint* params) {
    TextureObjectsChanged();
    Context* context = Emulating();
    // Four values are read only once the name is known to be a border. For other names params may
    // point to a single value.
    if (SetsNvBorder(context, target, pname)) {
        float values[4];
        for (int i = 0; i < 4; ++i) {
            // Integers are spread over [-1, 1] first. SetBorder then clamps for
            // GL_TEXTURE_BORDER_COLOR, so negative integers end as 0 under that name but keep
            // their sign under the NV one.
            values[i] = SignedIntegerToFloat(params[i]);
        }
        SetBorder(*context, target, pname, values);
        return;
    }
    NVEMU_HOST(glTexParameteriv)(target, pname, params);
}

void glTexParameterfv(GLenum target, GLenum pname, const GLfloat* params) {
    TextureObjectsChanged();
    Context* context = Emulating();
    if (SetsNvBorder(context, target, pname)) {
        SetBorder(*context, target, pname, params);
        return;
    }
    NVEMU_HOST(glTexParameterfv)(target, pname, params);
}

// Both border names read the values as set; integers as signed normalised values.
void glGetTexParameteriv(GLenum target, GLenum pname, GLint* params) {
    Context* context = Emulating();
    const std::optional<std::array<float, 4>> border =
        context != nullptr && IsBorder(pname) ? Border(*context, target) : std::nullopt;
    if (border) {
        for (int i = 0; i < 4; ++i) {
            // Undoes SignedIntegerToFloat, clamping first because a border value may lie beyond
            // the range an integer can express: 3.0 reads as 2147483647, the same as 1.0. In
            // double, -1 gives exactly -2147483648, and 0 gives -0.5, rounded to -1.
            const double v = std::clamp(static_cast<double>((*border)[i]), -1.0, 1.0);
            params[i] = static_cast<GLint>(std::lround((v * 4294967295.0 - 1.0) / 2.0));
        }
        return;
    }
    // No border was noted for this texture, so its border values are the host's border colour. The
    // NV name is exchanged for the one the host knows.
    const bool values = pname == GL_TEXTURE_BORDER_VALUES_NV && context != nullptr;
    NVEMU_HOST(glGetTexParameteriv)
    (target, values ? GLenum(GL_TEXTURE_BORDER_COLOR) : pname, params);
}

void glGetTexParameterfv(GLenum target, GLenum pname, GLfloat* params) {
    Context* context = Emulating();
    const std::optional<std::array<float, 4>> border =
        context != nullptr && IsBorder(pname) ? Border(*context, target) : std::nullopt;
    if (border) {
        // Floats come back as they were noted, without a clamp: a 3.0 set through the NV name
        // reads as 3.0 here.
        std::copy(border->begin(), border->end(), params);
        return;
    }
    const bool values = pname == GL_TEXTURE_BORDER_VALUES_NV && context != nullptr;
    NVEMU_HOST(glGetTexParameterfv)
    (target, values ? GLenum(GL_TEXTURE_BORDER_COLOR) : pname, params);
}

void glDeleteTextures(GLsizei n, const GLuint* textures) {
    TextureObjectsChanged();
    hooks::TextureBindingsChanged(CurrentContext());
    // Asks for the current context and not Emulating(), so notes are also dropped while the
    // emulation is off. GL may hand a deleted name out again, and a note left behind would give
    // the new texture the old one's format.
    Context* context = CurrentContext();
    // The search below runs over textures to textures + n, so a negative count or a null array
    // must not get that far. The host still receives the call and judges it.
    if (context != nullptr && n > 0 && textures != nullptr) {
        const auto forget = [n, textures](auto& records) {
            for (auto it = records.begin(); it != records.end();) {
                // Name 0 in the list is ignored by GL, as the default textures can't be deleted,
                // so entries under it are kept.
                if (it->first.name != 0 &&
                    std::find(textures, textures + n, it->first.name) != textures + n) {
                    // erase gives the iterator after the removed entry; stepping on the old one
                    // would be invalid.
                    it = records.erase(it);
                } else {
                    ++it;
                }
            }
        };
        // The notes go before the host frees the names. In the other order another context of the
        // share group could receive a reused name and have its new note erased here. The lock ends
        // with this block, ahead of the host call.
        ImageRecords& records = *Images(*context).shared;
        std::lock_guard<std::mutex> lock(records.mutex);
        forget(records.nvImages);
        forget(records.borders);
    }
    NVEMU_HOST(glDeleteTextures)(n, textures);
}

// The host makes the levels below the base level in the base's host format: they are of its
// NV format too (or of none).
void glGenerateMipmap(GLenum target) {
    // The host goes first, since the levels have to exist before they can be asked about and
    // noted.
    NVEMU_HOST(glGenerateMipmap)(target);
    TextureObjectsChanged();
    Context* context = Emulating();
    // Without NV images noted there is neither a format to hand down nor an old note to erase.
    if (context == nullptr || FindTextureTarget(target) == nullptr || !HasNvImages(*context)) {
        return;
    }
    GLint base = 0;
    NVEMU_HOST(glGetTexParameteriv)(target, GL_TEXTURE_BASE_LEVEL, &base);
    const bool cube = target == GL_TEXTURE_CUBE_MAP;
    for (int face = 0; face < (cube ? 6 : 1); ++face) {
        // The six face targets are consecutive values, so adding the face number to the first one
        // gives each in turn.
        const GLenum image = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
        // Null when the base level is in a host format; recording it then erases old NV notes from
        // the levels below.
        const NvFormat* nv = Recorded(*context, image, base);
        for (GLint level = base + 1; level < base + 32; ++level) {
            GLint width = 0;
            NVEMU_HOST(glGetTexLevelParameteriv)(image, level, GL_TEXTURE_WIDTH, &width);
            // A width of 0 marks the first level that has no image. From an 8 by 8 base at level
            // 0, the levels 1 to 3 (4, 2 and 1 texels wide) are noted and level 4 ends the loop.
            if (width <= 0) {
                break;
            }
            Record(*context, image, level, nv);
        }
    }
}

void glGenerateMipmapEXT(GLenum target) {
    // Inside this namespace the plain name means the hook above and not the host's function, so
    // the levels are noted here too.
    glGenerateMipmap(target);
}

namespace {

// glTexStorage in an NV format: the host's storage in its host format, each level noted.
template <typename F> void TexStorage(GLenum target, GLsizei levels, GLenum internal, F send) {
    // `send` is given only the internal format to use. The storage must be made before the loop
    // below, because Record compares each level's format in the host with the NV format's
    // substitute.
    TextureObjectsChanged();
    Context* context = Emulating();
    const NvFormat* nv = context ? FindNvFormat(internal) : nullptr;
    if (nv != nullptr && IsThirdRevisionFormat(nv->internal) &&
        !CompanionActive(*context, kTextureShader3Companion)) {
        nv = nullptr; // the host's to refuse
    }
    send(nv != nullptr ? nv->host : internal);
    if (context != nullptr && IsFloatFormat(internal)) {
        NoteFloatImage(*context);
    }
    // For a plain format there is still work to do if NV images are noted: the levels may carry
    // old notes that have to be erased.
    if (context == nullptr || FindTextureTarget(target) == nullptr ||
        (nv == nullptr && !HasNvImages(*context))) {
        return; // the layer notes the targets its fetches read
    }
    const bool cube = target == GL_TEXTURE_CUBE_MAP;
    for (int face = 0; face < (cube ? 6 : 1); ++face) {
        const GLenum image = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
        // The count comes from the application and may be one the host refused, so the loop is
        // bounded. A level whose format in the host is not the substitute gets no note.
        for (GLsizei level = 0; level < levels && level < 32; ++level) {
            Record(*context, image, level, nv);
        }
    }
}

} // namespace

void glTexStorage1D(GLenum target, GLsizei levels, GLenum internal, GLsizei width) {
    TexStorage(target, levels, internal, [&](GLenum f) {
        NVEMU_HOST(glTexStorage1D)(target, levels, f, width);
    });
}

void glTexStorage2D(GLenum target, GLsizei levels, GLenum internal, GLsizei width, GLsizei height) {
    TexStorage(target, levels, internal, [&](GLenum f) {
        NVEMU_HOST(glTexStorage2D)(target, levels, f, width, height);
    });
}

void glTexStorage3D(GLenum target, GLsizei levels, GLenum internal, GLsizei width, GLsizei height,
                    GLsizei depth) {
    TexStorage(target, levels, internal, [&](GLenum f) {
        NVEMU_HOST(glTexStorage3D)(target, levels, f, width, height, depth);
    });
}

void APIENTRY glTexImage3DEXT(GLenum target, GLint level, GLenum internal, GLsizei width,
                              GLsizei height, GLsizei depth, GLint border, GLenum format,
                              GLenum type, const GLvoid* pixels) {
    // Goes through the hook and not the host, so an image defined under the extension's name gets
    // the same checks, conversion and note.
    glTexImage3D(target, level, static_cast<GLint>(internal), width, height, depth, border, format,
                 type, pixels);
}

void APIENTRY glTexSubImage3DEXT(GLenum target, GLint level, GLint x, GLint y, GLint z,
                                 GLsizei width, GLsizei height, GLsizei depth, GLenum format,
                                 GLenum type, const GLvoid* pixels) {
    glTexSubImage3D(target, level, x, y, z, width, height, depth, format, type, pixels);
}

void APIENTRY glCopyTexSubImage3DEXT(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                     GLint zoffset, GLint x, GLint y, GLsizei width,
                                     GLsizei height) {
    glCopyTexSubImage3D(target, level, xoffset, yoffset, zoffset, x, y, width, height);
}

void glPixelTransferf(GLenum pname, GLfloat param) {
    const int index = NvPixelTransferIndex(pname);
    Context* context = Emulating();
    // Without the emulation even the NV names go to the host, which then answers for them.
    if (context == nullptr || index < 0) {
        NVEMU_HOST(glPixelTransferf)(pname, param);
        return;
    }
    // Pixel transfer state is compiled into lists.
    WhenRun(*context, [index, param](Context& c) {
        // Scales come first and biases after them, so index 2 sets scale[2] and index 7 sets
        // bias[1]. The values are only kept here; WithNvTransfer lends them to the host for the
        // length of an upload or read-back.
        NvPixelTransfer& transfer = Images(c).transfer;
        (index < 6 ? transfer.scale[index] : transfer.bias[index - 6]) = param;
    });
}

void glPixelTransferi(GLenum pname, GLint param) {
    if (NvPixelTransferIndex(pname) >= 0 && Emulating()) {
        // Handed to the float form so that the index rule and the handling of display lists stay
        // in one place.
        glPixelTransferf(pname, static_cast<GLfloat>(param));
        return;
    }
    NVEMU_HOST(glPixelTransferi)(pname, param);
}

} // namespace hooks

// A const object at namespace scope is private to its source file in C++ unless it is declared
// extern first. Without this line other sources could not link to the table.
extern const ProcEntry kTextureShader2Procs[];
// Closed by a pair of nulls, which marks the end for a reader that is given no length; new entries
// belong before it.
const ProcEntry kTextureShader2Procs[] = {
    {"glTexImage3DEXT", CheckedProc<PFNGLTEXIMAGE3DEXTPROC>(&hooks::glTexImage3DEXT)},
    {"glTexSubImage3DEXT", CheckedProc<PFNGLTEXSUBIMAGE3DEXTPROC>(&hooks::glTexSubImage3DEXT)},
    {"glCopyTexSubImage3DEXT",
     CheckedProc<PFNGLCOPYTEXSUBIMAGE3DEXTPROC>(&hooks::glCopyTexSubImage3DEXT)},
    {nullptr, nullptr},
};

} // namespace nvemu
