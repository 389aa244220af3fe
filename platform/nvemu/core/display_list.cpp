#include "display_list.h"

#include "active_modules.h"
#include "draw_validation.h"
#include "glyph_lists.h"
#include "list_names.h"
#include "../host/host_table.h"
#include "module_list.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nvemu {

namespace {

// One step of a recorded list: a host list to call, a layer command, or a call of lists.
struct ListItem {
    GLuint hostList = 0;
    // Whether the host part draws (only then is it validated).
    bool draws = false;
    std::function<void()> command;
};

struct ListRecord {
    std::vector<ListItem> items;
    // The host lists the layer made for the parts after each command (the first part is the
    // application's list itself).
    std::vector<GLuint> ownLists;
};

// Lists' records by list name.
using Records = std::unordered_map<GLuint, std::shared_ptr<const ListRecord>>;

// The records of one share group's lists.
struct ListStore {
    Records records;
};

// A list being compiled in a context.
struct Compilation {
    GLuint list = 0;
    GLenum mode = 0;
    GLuint hostList = 0;
    bool draws = false;
    std::shared_ptr<ListRecord> record;
    bool suspended = false;
};

// Never destroyed: other libraries' exit handlers may still call lists.
std::mutex& StoreMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::map<const void*, std::shared_ptr<ListStore>>& Stores() {
    static auto* stores = new std::map<const void*, std::shared_ptr<ListStore>>;
    return *stores;
}
std::mutex& CompilationsMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::map<const Context*, Compilation>& Compilations() {
    static auto* compilations = new std::map<const Context*, Compilation>;
    return *compilations;
}
// How many records exist in the process: calls skip every lookup while there are none.
std::atomic<long> gRecordCount{0};

// GL's own limit on lists calling lists.
constexpr int kMaxNesting = 64;
thread_local int tNesting = 0;

bool AnyModuleActive(const Context& context) {
    return AnyActiveModule(context, [](const Module&) { return true; });
}

// Under StoreMutex.
ListStore& StoreOf(const Context& context) {
    std::shared_ptr<ListStore>& store = Stores()[context.glxContext];
    if (!store)
        store = std::make_shared<ListStore>();
    return *store;
}

// What `ask` answers about the records of the context's share group, taken under StoreMutex;
// `none` where the group has none.
template <typename Answer, typename Ask>
Answer AskRecords(const Context& context, Answer none, Ask ask) {
    std::lock_guard<std::mutex> lock(StoreMutex());
    auto store = Stores().find(context.glxContext);
    return store == Stores().end() ? none : ask(store->second->records);
}

std::shared_ptr<const ListRecord> FindRecord(const Context& context, GLuint list) {
    using Found = std::shared_ptr<const ListRecord>;
    if (gRecordCount.load(std::memory_order_relaxed) == 0)
        return nullptr;
    return AskRecords(context, Found(), [list](const Records& records) {
        auto found = records.find(list);
        return found != records.end() ? found->second : Found();
    });
}

void DeleteOwnLists(const ListRecord& record) {
    for (GLuint list : record.ownLists)
        NVEMU_HOST(glDeleteLists)(list, 1);
}

// Replaces (or, with a null record, removes) the record of `list`.
void Install(Context& context, GLuint list, std::shared_ptr<const ListRecord> record) {
    std::shared_ptr<const ListRecord> old;
    {
        std::lock_guard<std::mutex> lock(StoreMutex());
        auto& records = StoreOf(context).records;
        auto found = records.find(list);
        if (found != records.end()) {
            old = found->second;
            records.erase(found);
            --gRecordCount;
        }
        if (record) {
            records[list] = std::move(record);
            ++gRecordCount;
        }
    }
    // A list being run now (it deleted or redefined itself) keeps its host lists until done.
    if (old && old.use_count() == 1)
        DeleteOwnLists(*old);
}

void InvalidateModules(Context& context) {
    EachActiveModule(context, &Module::invalidateHost);
}

// Runs a part of the list the host holds, validated with the state of this place in the list.
void RunHostPart(Context& context, const ListItem& part) {
    // Between Begin and End the state was validated at the Begin and cannot change.
    if (part.draws && !context.core.inBeginEnd && !ValidateDraw(context))
        return;
    NVEMU_HOST(glCallList)(part.hostList);
    ++context.core.matrixSerial;
    if (context.core.listsTouchHost)
        InvalidateModules(context);
}

void Run(Context& context, const ListRecord& record) {
    if (tNesting >= kMaxNesting)
        return;
    ++tNesting;
    for (const ListItem& item : record.items) {
        if (item.command)
            item.command();
        else
            RunHostPart(context, item);
    }
    --tNesting;
}

// Between Begin and End the base cannot be asked for; it is the one noted at the Begin.
GLuint ListBase(const Context& context) {
    if (context.core.inBeginEnd)
        return context.core.listBaseAtBegin;
    GLint base = 0;
    NVEMU_HOST(glGetIntegerv)(GL_LIST_BASE, &base);
    return static_cast<GLuint>(base);
}

} // namespace

namespace {

// The compilation of the context's list, or null.
Compilation* CompilationOf(Context& context) {
    std::lock_guard<std::mutex> lock(CompilationsMutex());
    auto found = Compilations().find(&context);
    return found != Compilations().end() ? &found->second : nullptr;
}

// Ends the host's part so far (it goes into the record).
void EndHostPart(Compilation& compilation) {
    if (!compilation.record)
        compilation.record = std::make_shared<ListRecord>();
    NVEMU_HOST(glEndList)();
    compilation.record->items.push_back({compilation.hostList, compilation.draws, nullptr});
    compilation.draws = false;
}

void BeginHostPart(Compilation& compilation) {
    compilation.hostList = NVEMU_HOST(glGenLists)(1);
    compilation.record->ownLists.push_back(compilation.hostList);
    NVEMU_HOST(glNewList)(compilation.hostList, compilation.mode);
}

} // namespace

bool TakeIntoList(Context& context, std::function<void()> command) {
    GlyphCommandCompiled(&context);
    if (!ListCompiling(&context) || !AnyModuleActive(context))
        return false;
    Compilation* compilation = CompilationOf(context);
    if (compilation == nullptr)
        return false;
    // The command runs between the part so far and the next one.
    EndHostPart(*compilation);
    compilation->record->items.push_back({0, false, command});
    if (compilation->mode == GL_COMPILE_AND_EXECUTE) {
        GLenum mode = context.core.listMode;
        context.core.listMode = 0;
        command();
        context.core.listMode = mode;
    }
    BeginHostPart(*compilation);
    return true;
}

bool SuspendHostList(Context& context) {
    if (!AnyModuleActive(context))
        return false;
    Compilation* compilation = CompilationOf(context);
    if (compilation == nullptr || compilation->mode != GL_COMPILE_AND_EXECUTE)
        return false;
    EndHostPart(*compilation);
    compilation->suspended = true;
    return true;
}

void ResumeHostList(Context& context) {
    Compilation* compilation = CompilationOf(context);
    if (compilation == nullptr || !compilation->suspended)
        return;
    compilation->suspended = false;
    BeginHostPart(*compilation);
    compilation->draws = true;
}

GLuint SplitListBeingCompiled(Context& context) {
    Compilation* compilation = CompilationOf(context);
    return compilation != nullptr && compilation->record ? compilation->list : 0;
}

void ListBegun(Context& context, GLuint list, GLenum mode) {
    std::lock_guard<std::mutex> lock(CompilationsMutex());
    Compilation& compilation = Compilations()[&context];
    compilation = Compilation{list, mode, list, false, nullptr, false};
}

void ListDrawCompiled(Context& context) {
    GlyphCommandCompiled(&context);
    std::lock_guard<std::mutex> lock(CompilationsMutex());
    auto found = Compilations().find(&context);
    if (found != Compilations().end())
        found->second.draws = true;
}

void ListEnded(Context& context) {
    Compilation compilation;
    {
        std::lock_guard<std::mutex> lock(CompilationsMutex());
        auto found = Compilations().find(&context);
        if (found == Compilations().end())
            return;
        compilation = std::move(found->second);
        Compilations().erase(found);
    }
    if (compilation.record)
        compilation.record->items.push_back({compilation.hostList, compilation.draws, nullptr});
    // A list compiled without layer commands is the host's alone again.
    if (compilation.record || gRecordCount.load() > 0)
        Install(context, compilation.list, std::move(compilation.record));
}

// Calls of lists are compiled as they are (the host's text fast path keeps them whole) unless a
// list they would call now holds layer commands.
bool TakeListCallIntoList(Context& context, GLuint list) {
    if (!FindRecord(context, list))
        return false;
    return TakeIntoList(context, [list] { ::glCallList(list); });
}

bool TakeListCallsIntoList(Context& context, GLsizei n, GLenum type, const GLvoid* lists) {
    if (!ListsHoldLayerRecords(context, n, type, lists))
        return false;
    std::vector<GLuint> names;
    CallListsNames(0, n, type, lists, names);
    // The list base is the one in force when the list runs.
    return TakeIntoList(context, [names] {
        ::glCallLists(static_cast<GLsizei>(names.size()), GL_UNSIGNED_INT, names.data());
    });
}

bool CallRecordedList(Context& context, GLuint list) {
    std::shared_ptr<const ListRecord> record = FindRecord(context, list);
    if (!record)
        return false;
    Run(context, *record);
    return true;
}

bool CallRecordedLists(Context& context, GLsizei n, GLenum type, const GLvoid* lists) {
    if (!ListsHoldLayerRecords(context, n, type, lists))
        return false;
    std::vector<GLuint> names;
    CallListsNames(0, n, type, lists, names);
    GLuint base = ListBase(context);
    // Lists without records go to the host in runs, as one call each.
    std::vector<GLuint> run;
    auto flush = [&context, &run] {
        if (run.empty())
            return;
        if (context.core.inBeginEnd || ValidateDraw(context)) {
            NVEMU_HOST(glCallLists)(static_cast<GLsizei>(run.size()), GL_UNSIGNED_INT, run.data());
            ++context.core.matrixSerial;
            if (context.core.listsTouchHost)
                InvalidateModules(context);
        }
        run.clear();
    };
    for (GLuint name : names) {
        std::shared_ptr<const ListRecord> record = FindRecord(context, base + name);
        if (!record) {
            run.push_back(name);
            continue;
        }
        flush();
        Run(context, *record);
    }
    flush();
    return true;
}

// Asked at every glCallLists once any list holds layer commands (a text string each), so it
// reads the names in place rather than allocating for them.
bool ListsHoldLayerRecords(Context& context, GLsizei n, GLenum type, const GLvoid* lists) {
    if (gRecordCount.load(std::memory_order_relaxed) == 0 || n <= 0 || lists == nullptr)
        return false;
    GLuint name = 0;
    if (!CallListsName(0, type, lists, 0, name))
        return false;
    GLuint base = ListBase(context);
    return AskRecords(context, false, [n, type, lists, base](const Records& records) {
        GLuint list = 0;
        for (GLsizei i = 0; i < n; ++i)
            if (CallListsName(base, type, lists, i, list) && records.count(list))
                return true;
        return false;
    });
}

void NoteListBaseAtBegin(Context& context) {
    if (gRecordCount.load(std::memory_order_relaxed) == 0)
        return;
    GLint base = 0;
    NVEMU_HOST(glGetIntegerv)(GL_LIST_BASE, &base);
    context.core.listBaseAtBegin = static_cast<GLuint>(base);
}

bool RangeHoldsLayerRecords(Context& context, GLuint first, GLsizei count) {
    if (gRecordCount.load(std::memory_order_relaxed) == 0)
        return false;
    return AskRecords(context, false, [first, count](const Records& records) {
        for (const auto& record : records)
            if (record.first >= first && record.first - first < static_cast<GLuint>(count))
                return true;
        return false;
    });
}

void ListRecordsDeleted(Context& context, GLuint list, GLsizei range) {
    if (gRecordCount.load() == 0 || range <= 0)
        return;
    for (GLsizei i = 0; i < range; ++i)
        Install(context, list + static_cast<GLuint>(i), nullptr);
}

void ListsShareGroup(const void* created, const void* shareWith) {
    GlyphStoresShared(created, shareWith);
    std::lock_guard<std::mutex> lock(StoreMutex());
    std::shared_ptr<ListStore>& store = Stores()[shareWith];
    if (!store)
        store = std::make_shared<ListStore>();
    Stores()[created] = store;
}

void ListsContextDestroyed(const void* glxContext) {
    GlyphStoreContextDestroyed(glxContext);
    std::lock_guard<std::mutex> lock(StoreMutex());
    auto found = Stores().find(glxContext);
    if (found == Stores().end())
        return;
    if (found->second.use_count() == 1)
        gRecordCount -= static_cast<long>(found->second->records.size());
    Stores().erase(found);
}

} // namespace nvemu
