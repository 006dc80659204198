#include "updater/engine/BackgroundFileWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Bytes that differ from one position to the next, so that a block written twice, dropped or
// out of order shows.
QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    return bytes;
}

FileDigest::Value digestOf(const QByteArray& bytes) {
    FileDigest digest;
    digest.update(bytes);
    return digest.finish();
}

class BackgroundFileWriterTest : public testing::Test {
protected:
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("update.bin"));
};

// More than the writer lets wait, in the engine's pieces of 1025 bytes: the file and the digest
// are those of the whole stream.
TEST_F(BackgroundFileWriterTest, TheWholeStreamReachesTheFileAndTheDigest) {
    const QByteArray stream = pattern(20 * 1024 * 1024 + 7);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    BackgroundFileWriter writer(file);
    for (qsizetype offset = 0; offset < stream.size(); offset += 1025)
        ASSERT_TRUE(writer.write(QByteArrayView(stream).sliced(
            offset, std::min<qsizetype>(1025, stream.size() - offset))));

    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(writer.digest(), digestOf(stream));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == stream);
}

// A file that takes no bytes: the writer says so to the writes that follow and to finish().
TEST_F(BackgroundFileWriterTest, AFailedWriteFailsTheRest) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    BackgroundFileWriter writer(file);
    const QByteArray block = pattern(1024 * 1024);
    bool refused = false;
    for (int i = 0; i < 64 && !refused; ++i)
        refused = !writer.write(block);

    EXPECT_TRUE(refused);
    EXPECT_FALSE(writer.finish());
}

// Abandoned half-way, the writer gives the file back at once, whatever it was still holding.
TEST_F(BackgroundFileWriterTest, AbandonGivesTheFileBack) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    BackgroundFileWriter writer(file);
    const QByteArray block = pattern(1024 * 1024);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(writer.write(block));

    writer.abandon();
    EXPECT_LE(file.size(), 8 * block.size());
    EXPECT_TRUE(file.remove());
}

} // namespace
