// Test helper: store_quota_writer <store path>, the store password on the first line of the
// standard input. Raises the quota by one again and again, printing each value once it is
// stored, until it is killed.

#include "uDBMain.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_quota_writer <store path>\n");
        return 2;
    }
    std::string password;
    std::getline(std::cin, password);
    try {
        TDBMain store(QString::fromLocal8Bit(argv[1]), QString::fromStdString(password));
        for (int quota = store.SqlGetQuota() + 1;; ++quota) {
            store.SqlUpdateQuota(quota);
            std::printf("%d\n", quota);
            std::fflush(stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
