#include "tools/StoreTool.h"

#include <cstdio>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    QTextStream input(stdin);
    QTextStream output(stdout);
    QTextStream errors(stderr);
    return StoreTool::run(arguments, input, output, errors);
}
