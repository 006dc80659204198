/*
 * Searches the objects loaded into the process for umockdev's preload library and, when it is
 * missing, replaces the process with a fresh run of the same executable under a new LD_PRELOAD. An
 * environment variable marks that second run, so a library that still fails to load ends the
 * program instead of restarting it endlessly.
 */
#include "tests/support/UmockdevPreload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kPreload = "libumockdev-preload.so.0";
constexpr const char* kRestarted = "TAMPILEUR_UMOCKDEV_RESTARTED";

// The path of the loaded library whose path contains `part`, empty when none is loaded.
std::string loadedLibrary(const char* part) {
    struct Search {
        const char* part;
        std::string path;
    } search{part, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* search = static_cast<Search*>(data);
            if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, search->part) == nullptr)
                return 0;
            // The non-zero return below ends the walk, so the first match wins.
            search->path = info->dlpi_name;
            return 1;
        },
        &search);
    return search.path;
}

void restartWithPreload(char** argv) {
    std::string preload = loadedLibrary("/libasan.so");
    if (preload.empty())
        preload = loadedLibrary("/libtsan.so");
    if (!preload.empty())
        preload += ':';
    preload += kPreload;
    // With ASan loaded and "libx.so" inherited, the list becomes "<path of
    // libasan>:libumockdev-preload.so.0:libx.so".
    if (const char* inherited = std::getenv("LD_PRELOAD"); inherited && *inherited)
        preload += std::string(":") + inherited;
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv(kRestarted, "1", 1);
    // On success execv does not return, so the lines after it run only on failure.
    execv("/proc/self/exe", argv);
    std::perror("restarting under umockdev");
    std::exit(1);
}

} // namespace

void runWithUmockdevPreload(char** argv) {
    if (!loadedLibrary("libumockdev-preload").empty())
        return;
    if (std::getenv(kRestarted) != nullptr) {
        std::fprintf(stderr, "umockdev's preload library did not load\n");
        std::exit(1);
    }
    restartWithPreload(argv);
}
