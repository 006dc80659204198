#pragma once

#include <memory>
#include <windows.h>

// Memory the system allocated for the caller with LocalAlloc (security descriptors, SID and
// message texts), freed with its owner.
struct LocalMemoryDeleter {
    void operator()(void* memory) const { ::LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalMemoryDeleter>;
