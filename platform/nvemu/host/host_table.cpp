#include "host_table.h"

namespace nvemu {
namespace host {
#define NVEMU_HOOK(ret, name, params, args) ret(*name) params = nullptr;
#define NVEMU_DRAW(name, params, args) void(*name) params = nullptr;
#define NVEMU_MATRIX(name, params, args) void(*name) params = nullptr;
#define NVEMU_RASTER(name, params, args) void(*name) params = nullptr;
#include "../tables/entry_points.def"
#define NVEMU_HOST_CALL(type, name) type name = nullptr;
#include "../tables/host_calls.def"
} // namespace host
} // namespace nvemu
