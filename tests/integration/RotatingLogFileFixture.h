#pragma once

#include "common/RotatingLogFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// The rotating log file's tests, in a folder of their own with a small size limit; shared by
// the tests every system runs and the ones about Linux's links and named pipes.

// A line of exactly `size` bytes, CR LF included, that names itself.
inline std::string lineOfSize(int number, int size) {
    std::string line = "line " + std::to_string(number) + " ";
    line.append(static_cast<size_t>(size) - line.size() - 2, 'x');
    return line + "\r\n";
}

inline QByteArray withoutLineEnd(const std::string& line) {
    return QByteArray::fromStdString(line.substr(0, line.size() - 2));
}

class RotatingLogFileTest : public testing::Test {
protected:
    static constexpr qint64 kLimit = 100;

    QString folder() const { return directory_.path() + QStringLiteral("/Astrelin/Logs"); }
    QString file(int index) const {
        return folder() + QStringLiteral("/tampileur.0%1.tampileur.log").arg(index);
    }
    std::filesystem::path folderPath() const { return QFile::encodeName(folder()).toStdString(); }
    RotatingLogFile makeFile() const { return {folderPath(), "tampileur", "tampileur", kLimit}; }
    QStringList filesInFolder() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir directory_;
};
