#pragma once

// Names for the cases of parameterised suites that say what each case is, so that test names
// stay the same from build to build and a single case can be picked by name.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// gtest takes letters, digits and '_' in a name; anything else becomes '_'.
inline std::string TestNameFrom(const std::string& words) {
    std::string name;
    for (char c : words)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name.empty() ? "_" : name;
}

// The name generator for suites whose parameter has a PrintTo in words: the case is named
// by what PrintTo says of it.
struct NamedAsPrinted {
    template <class T> std::string operator()(const testing::TestParamInfo<T>& info) const {
        return TestNameFrom(testing::PrintToString(info.param));
    }
};
