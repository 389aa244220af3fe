#pragma once

namespace nvemu {

enum class ValueType { Boolean, Integer, Float, Double };

} // namespace nvemu
