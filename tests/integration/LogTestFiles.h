#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

// The lines of a log file without their line ends. Every line must end in CR LF.
inline QList<QByteArray> readLogLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    QByteArray content = file.readAll();
    if (content.isEmpty())
        return {};
    EXPECT_TRUE(content.endsWith("\r\n")) << path.toStdString();
    EXPECT_EQ(content.count('\n'), content.count("\r\n")) << "bare LF in " << path.toStdString();
    content.chop(2);
    return content.replace("\r\n", "\n").split('\n');
}
