// Test helper: store_quota_writer <store path> [count], the store password on the first line of
// the standard input. Raises the quota by one, `count` times or, without a count, again and
// again until it is killed, printing each value once it is stored.

#include "validation/store/uDBMain.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: store_quota_writer <store path> [count]\n");
        return 2;
    }
    const long count = argc == 3 ? std::strtol(argv[2], nullptr, 10) : -1;
    std::string password;
    std::getline(std::cin, password);
    try {
        TDBMain store(QString::fromLocal8Bit(argv[1]), QString::fromStdString(password));
        int quota = store.SqlGetQuota();
        for (long written = 0; count < 0 || written < count; ++written) {
            store.SqlUpdateQuota(++quota);
            std::printf("%d\n", quota);
            std::fflush(stdout);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
