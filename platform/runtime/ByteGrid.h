// A two-dimensional byte array laid over memory it does not own: first index
// the byte column, second the row, both from 0. Every access is checked;
// an index outside the bounds raises error 9 and touches nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/runtime/Error.h"

namespace runtime {

class ByteGrid {
public:
    ByteGrid() = default;
    ByteGrid(const ByteGrid&) = delete;
    ByteGrid& operator=(const ByteGrid&) = delete;
    // Detaching never frees, copies or resizes the memory.
    ~ByteGrid() { detach(); }

    // Makes the array refer to `columns` × `rows` bytes at `data`, rows `columns` bytes apart.
    void attach(std::uint8_t* data, std::int32_t columns, std::int32_t rows) {
        data_ = data;
        columns_ = data == nullptr ? 0 : columns;
        rows_ = data == nullptr ? 0 : rows;
    }
    void detach() {
        data_ = nullptr;
        columns_ = rows_ = 0;
    }
    bool attached() const { return data_ != nullptr; }
    std::int32_t columns() const { return columns_; }
    std::int32_t rows() const { return rows_; }

    std::uint8_t& operator()(std::int32_t column, std::int32_t row) {
        if (column < 0 || row < 0 || column >= columns_ || row >= rows_) raiseError(err::kSubscript);
        return data_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                     static_cast<std::size_t>(column)];
    }

private:
    std::uint8_t* data_ = nullptr;
    std::int32_t columns_ = 0;
    std::int32_t rows_ = 0;
};

}  // namespace runtime
