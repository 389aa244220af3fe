#pragma once

// The row of a table of facts whose `key` column holds `value`, null when none does.

namespace nvemu {

template <typename Row, int N, typename Key>
constexpr const Row* FindRow(const Row (&rows)[N], Key Row::*key, Key value) {
    for (const Row& row : rows) {
        if (row.*key == value) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace nvemu
