#pragma once
// One line of text built in a fixed buffer and written with one write(2),
// for code that runs inside a signal handler, where stdio may deadlock.
#include <cstddef>
#include <cstdint>

#include "hostos/faults.h"

namespace hostos {

class SignalText {
public:
    SignalText& text(const char* s) {
        while (s != nullptr && *s != '\0') {
            put(*s++);
        }
        return *this;
    }

    // Upper-case hexadecimal without a prefix, at least `digits` digits.
    SignalText& hex(std::uint64_t value, int digits = 1) {
        char reversed[16];
        int count = 0;
        do {
            reversed[count++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0 && count < 16);
        while (count < digits && count < 16) {
            reversed[count++] = '0';
        }
        while (count > 0) {
            put(reversed[--count]);
        }
        return *this;
    }

    SignalText& dec(std::uint64_t value) {
        char reversed[20];
        int count = 0;
        do {
            reversed[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0) {
            put(reversed[--count]);
        }
        return *this;
    }

    // Writes what was built to standard error and starts again.
    void flush() {
        write_stderr(buffer_, size_);
        size_ = 0;
    }

    const char* data() const { return buffer_; }
    std::size_t size() const { return size_; }

private:
    void put(char c) {
        if (size_ < sizeof(buffer_)) {
            buffer_[size_++] = c;
        }
    }

    char buffer_[512];
    std::size_t size_ = 0;
};

}  // namespace hostos
