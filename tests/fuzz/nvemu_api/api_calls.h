#pragma once

// Any bytes as a sequence of NV and related GL calls on fresh GLX contexts through the extension
// layer, each call's errors checked against the ones the extensions' specifications list for it.
// Shared by the libFuzzer target and the corpus replay.

#include <cstddef>
#include <cstdint>
#include <string>

namespace api_fuzz {

// Runs `data`; returns an empty string, or what went wrong (the call, its place in the input
// and the error), stopping at the first finding. With `trace` set, every call is printed on
// standard error as it is made. Needs an X display; a failure to set one up is a finding too.
std::string RunCalls(const std::uint8_t* data, std::size_t size, bool trace = false);

} // namespace api_fuzz
