#pragma once

#include <QByteArray>
#include <QString>

// Mounts that only this test process sees. The test program enters a mount namespace of its own
// before anything else runs (enterPrivateMountNamespace, called by its main), so a test may put
// a small tmpfs over any folder, fill it or make it read-only, and nobody else on the machine
// notices; everything mounted is gone when the process ends. Mounting needs root: without it,
// unavailableReason() says why and the tests that mount skip.
namespace PrivateMounts {

// Called once by main, while the process has a single thread.
void enterPrivateMountNamespace();
// Empty when mounts can be made; otherwise the reason, for GTEST_SKIP.
QString unavailableReason();

} // namespace PrivateMounts

// A tmpfs of `sizeBytes` mounted over an existing folder for the object's lifetime; whatever
// the folder held is hidden meanwhile and visible again afterwards.
class SmallTmpfs {
public:
    SmallTmpfs(const QString& folder, qint64 sizeBytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    // Makes the file system read-only, or writable again.
    bool setReadOnly(bool readOnly);
    // The file that fill() makes in the folder.
    static inline const QString kFillerName = QStringLiteral("filler");
    // Takes every free byte with a file of its own, so that the next write that needs a new
    // block fails with "no space left".
    bool fill();
    // Gives the space of the filler back.
    bool release();

private:
    QString folder_;
    qint64 size_;
    bool mounted_ = false;
};
