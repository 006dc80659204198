#pragma once

#include <unistd.h>

// An open file descriptor, closed with its owner (-1 for none).
class Descriptor {
public:
    explicit Descriptor(int handle = -1)
        : handle_(handle) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return handle_; }
    // Closes the descriptor held, if any, and holds `handle` instead.
    void reset(int handle = -1) {
        if (handle_ >= 0)
            ::close(handle_);
        handle_ = handle;
    }

private:
    int handle_;
};
