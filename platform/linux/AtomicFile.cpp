#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString describe(const QString& path, const char* step, int systemError) {
    return QStringLiteral("écriture de « %1 » impossible (%2) : %3")
        .arg(path, QString::fromUtf8(step), QString::fromLocal8Bit(std::strerror(systemError)));
}

[[noreturn]] void fail(const QString& path, const char* step) {
    throw AtomicFile::Error(path, step, errno);
}

class Descriptor {
public:
    explicit Descriptor(int handle)
        : handle_(handle) {}
    ~Descriptor() {
        if (handle_ >= 0)
            ::close(handle_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return handle_; }
    // Closes now, so that a failing close (a delayed write error) is seen.
    bool close() {
        const int handle = handle_;
        handle_ = -1;
        return ::close(handle) == 0;
    }

private:
    int handle_;
};

// The temporary file beside the target; removed again unless it was given the target's name.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString& target)
        : target_(target)
        , name_(QFile::encodeName(target) + ".XXXXXX")
        , descriptor_(::mkostemp(name_.data(), O_CLOEXEC)) {
        if (descriptor_.get() < 0)
            fail(target_, "création du fichier temporaire");
    }
    ~TemporaryFile() { remove(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const char* name() const { return name_.constData(); }
    // The file now lives on under the target's name only.
    void renamed() { present_ = false; }
    void remove() {
        if (present_)
            ::unlink(name_.constData());
        present_ = false;
    }

    // Writes the whole content and makes it durable before the file takes the target's name.
    void writeDurably(const QByteArray& content) {
        const char* next = content.constData();
        qsizetype left = content.size();
        while (left > 0) {
            const ssize_t written = ::write(descriptor_.get(), next, static_cast<size_t>(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                fail(target_, "écriture");
            next += written;
            left -= written;
        }
        if (::fsync(descriptor_.get()) != 0)
            fail(target_, "synchronisation");
        if (!descriptor_.close())
            fail(target_, "fermeture");
    }

private:
    QString target_;
    QByteArray name_;
    Descriptor descriptor_;
    bool present_ = true;
};

// Makes the new directory entry itself durable.
void syncFolder(const QString& target) {
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const Descriptor descriptor(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.get() < 0 || ::fsync(descriptor.get()) != 0)
        fail(target, "synchronisation du dossier");
}

} // namespace

AtomicFile::Error::Error(const QString& path, const char* step, int systemError)
    : std::runtime_error(describe(path, step, systemError).toStdString())
    , alreadyExists_(systemError == EEXIST) {}

void AtomicFile::replace(const QString& path, const QByteArray& content) {
    TemporaryFile temporary(path);
    temporary.writeDurably(content);
    if (::rename(temporary.name(), QFile::encodeName(path).constData()) != 0)
        fail(path, "remplacement");
    temporary.renamed();
    syncFolder(path);
}

void AtomicFile::create(const QString& path, const QByteArray& content) {
    TemporaryFile temporary(path);
    temporary.writeDurably(content);
    // A second name for the complete file; link() refuses a name that exists, where rename()
    // would replace it.
    if (::link(temporary.name(), QFile::encodeName(path).constData()) != 0)
        fail(path, "création");
    temporary.remove();
    syncFolder(path);
}
