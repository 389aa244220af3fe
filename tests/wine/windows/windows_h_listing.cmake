# Writes a C++ program that prints what our windows.h declares, as values the compiler sees: every
# constant, the size of every type, the offset, size and signedness of every structure field, and
# whether every function has the declared type. Built against our header on Linux and against
# mingw-w64's on Windows, the two listings must be the same.
# windows_h_listing(HEADER OUTPUT)
function(windows_h_listing header output)
  file(READ ${header} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(body "")
  set(structure "")
  foreach(line IN LISTS lines)
    string(REPLACE "<semicolon>" ";" line "${line}")
    if(line MATCHES "^#define ([A-Z][A-Z0-9_]*) [^ ]")
      string(APPEND body "    Print(\"${CMAKE_MATCH_1}\", Value(${CMAKE_MATCH_1}));\n")
    elseif(line MATCHES "^typedef [^(]* ([A-Z_]+);$")
      string(APPEND body "    PrintType<${CMAKE_MATCH_1}>(\"${CMAKE_MATCH_1}\");\n")
    elseif(line MATCHES "^WIN32_DECLARE_HANDLE\\(([A-Z]+)\\);$")
      string(APPEND body "    PrintType<${CMAKE_MATCH_1}>(\"${CMAKE_MATCH_1}\");\n")
    elseif(line MATCHES "^typedef .*\\(CALLBACK\\* ([A-Z]+)\\)|^typedef .*\\(WINAPI\\* ([A-Z]+)\\)")
      string(APPEND body "    PrintType<${CMAKE_MATCH_1}${CMAKE_MATCH_2}>(\"${CMAKE_MATCH_1}${CMAKE_MATCH_2}\");\n")
    elseif(line MATCHES "^struct ([A-Z_]+) {$")
      set(structure ${CMAKE_MATCH_1})
      string(APPEND body "    Print(\"sizeof ${structure}\", sizeof(${structure}));\n")
    elseif(line STREQUAL "};")
      set(structure "")
    elseif(structure AND line MATCHES "^ +[A-Za-z][A-Za-z0-9_ ]*[ *]([a-zA-Z][a-zA-Z0-9_]*)(\\[[A-Z0-9_]+\\])?;$")
      set(field ${structure}::${CMAKE_MATCH_1})
      string(APPEND body "    PrintField<decltype(${field})>(\"${field}\", offsetof(${structure}, ${CMAKE_MATCH_1}));\n")
    endif()
  endforeach()

  # Declarations may span lines: match them in the whole text.
  string(REGEX REPLACE "[ \n]+" " " flat "${text}")
  string(REGEX MATCHALL "[A-Za-z_]+ WINAPI [A-Za-z_]+\\([^)]*\\)<semicolon>" declarations "${flat}")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "^([A-Za-z_]+) WINAPI ([A-Za-z_]+)\\(([^)]*)\\)" _ "${declaration}")
    set(result ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    string(REPLACE "," ";" parameters "${CMAKE_MATCH_3}")
    set(types "")
    foreach(parameter IN LISTS parameters)
      string(STRIP "${parameter}" parameter)
      string(REGEX REPLACE "[ ]*[a-zA-Z_][a-zA-Z0-9_]*$" "" type "${parameter}")
      list(APPEND types "${type}")
    endforeach()
    list(JOIN types ", " types)
    string(APPEND body "    Print(\"${name} has the declared type\", std::is_same<decltype(&${name}), ${result} (WINAPI*)(${types})>::value);\n")
  endforeach()

  # Written beside the output and copied only when it changed, so that a configure run on an
  # unchanged header does not rebuild the listing.
  file(WRITE ${output}.new "// Generated from ${header} by windows_h_listing.cmake.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace {
long long Value(long long value) { return value; }
template <typename T> long long Value(T* pointer) {
    return static_cast<long long>(reinterpret_cast<std::uintptr_t>(pointer));
}
void Print(const char* name, long long value) { std::printf(\"%s %lld\\n\", name, value); }
template <typename T> void PrintType(const char* name) {
    std::printf(\"sizeof %s %zu, signed %d\\n\", name, sizeof(T), int(std::is_signed<T>::value));
}
template <typename T> void PrintField(const char* name, std::size_t offset) {
    std::printf(\"%s at %zu, %zu bytes, signed %d\\n\", name, offset, sizeof(T),
                int(std::is_signed<T>::value));
}
} // namespace

int main() {
${body}    return 0;
}
")
  file(COPY_FILE ${output}.new ${output} ONLY_IF_DIFFERENT)
endfunction()
