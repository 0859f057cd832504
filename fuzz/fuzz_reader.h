// Reads a fuzz input front to back; past its end every read answers zeros, so a
// target never needs to check how much is left.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class FuzzReader {
public:
    FuzzReader() = default;
    FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A little-endian number of `bytes` bytes (at most 4).
    uint32_t Word(int bytes = 2) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }
    // Fills `length` bytes of `out`: the input's next bytes, then zeros.
    void Fill(void* out, size_t length) {
        const size_t n = std::min(length, size_ - at_);
        if (n != 0) std::memcpy(out, data_ + at_, n);
        if (length > n) std::memset(static_cast<uint8_t*>(out) + n, 0, length - n);
        at_ += n;
    }
    std::vector<uint8_t> Bytes(size_t length) {
        std::vector<uint8_t> bytes(length);
        Fill(bytes.data(), length);
        return bytes;
    }
    // A text of at most `most` bytes, ending at (and past) a zero byte of the input.
    std::string Text(size_t most) {
        std::string text;
        while (at_ < size_ && text.size() < most && data_[at_] != 0) text.push_back(static_cast<char>(data_[at_++]));
        Byte();
        return text;
    }
    // The next `units` UTF-16 units of the input, cut at the first zero (all are read).
    std::u16string Units(size_t units) {
        std::u16string text;
        bool ended = false;
        for (size_t i = 0; i < units; ++i) {
            const auto unit = static_cast<char16_t>(Word(2));
            ended = ended || unit == 0;
            if (!ended) text.push_back(unit);
        }
        return text;
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t at_ = 0;
};
