#include "updater/engine/uWebUpdate.h"

#include "platform/FileSync.h"
#include "platform/TemporaryFileRename.h"
#include "updater/engine/BackgroundFileWriter.h"
#include "updater/signature/MinisignSignature.h"
#include "updater/signature/SignatureCheck.h"
#include "updater/signature/SignatureError.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

// A page that still names a redirection after this many pages ends the check.
constexpr int kMaxInfoPages = 10;
// The information page is held in memory whole; a larger answer is not an information page.
constexpr qsizetype kMaxPageBytes = 1024 * 1024;
// One read of a transfer, one OnDownload.
constexpr std::size_t kReadBytes = 1025;
constexpr quint32 kTlsPort = 443;
// Between two reads the application gets a turn at most this often: a window cannot paint the
// progress more often (one frame at 60 Hz), and a turn of the event loop for each 1 KiB read
// would cost more than the read itself.
constexpr std::chrono::milliseconds kMessageInterval{16};
// Slower than this over a whole read time-out, a transfer has stalled.
constexpr std::size_t kMinimumBytesPerSecond = 1024;
const QString kSignatureSuffix = QStringLiteral(".minisig");

TransferPolicy updatePolicy(const QString& extraCaFile, std::chrono::milliseconds connectTimeout,
                            std::chrono::milliseconds readTimeout) {
    TransferPolicy policy;
    // The port decides the scheme, whatever the address names.
    policy.schemes = TransferPolicy::Schemes::HttpAndHttps;
    policy.redirections = TransferPolicy::Redirections::Refuse;
    policy.httpVersion = HttpVersion::Http1_0;
    policy.userAgent = QByteArrayLiteral("TirvoUpdater");
    policy.extraCaFile = extraCaFile;
    policy.connectTimeout = connectTimeout;
    policy.readTimeout = readTimeout;
    policy.minimumSpeed = kMinimumBytesPerSecond;
    // An update file of any size may take its time, as long as bytes keep coming.
    policy.boundedDuration = false;
    policy.maxReadBytes = kReadBytes;
    // The body is what came before the server closed the connection, so that a body shorter
    // or longer than its Content-Length is seen as such.
    policy.bodyEnd = TransferPolicy::BodyEnd::AtConnectionClose;
    return policy;
}

// A path as it may stand in a URL: bytes that a URL cannot hold as they are (blanks, controls,
// non-ASCII, quotes, "#" and the like) percent-encoded; "%" stays, so encoded paths pass
// unchanged.
QByteArray urlPath(const QString& path) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    static const QByteArray kUnsafe = QByteArrayLiteral(" \"#<>\\^`{|}");
    QByteArray encoded;
    if (!path.startsWith(QLatin1Char('/')))
        encoded.append('/');
    for (const char byte : path.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        if (code <= 0x20 || code >= 0x7F || kUnsafe.contains(byte)) {
            encoded.append('%');
            encoded.append(kHexDigits[code >> 4]);
            encoded.append(kHexDigits[code & 0x0F]);
        } else {
            encoded.append(byte);
        }
    }
    return encoded;
}

int clampedToInt(qint64 value) {
    return static_cast<int>(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

// A Content-Length value: digits only; nothing when it is not a number.
std::optional<qint64> contentLength(const QByteArray& value) {
    bool isNumber = !value.isEmpty();
    for (const char character : value)
        isNumber = isNumber && character >= '0' && character <= '9';
    const qint64 length = isNumber ? value.toLongLong(&isNumber) : 0;
    return isNumber ? std::optional<qint64>(length) : std::nullopt;
}

// A temporary file of the folder, at last under `path`: made durable, then renamed in one step
// over whatever bore that name.
bool renameInto(QTemporaryFile& file, const QString& path) {
    return flushToDisk(file) && renameTemporaryFile(file, path);
}

// A temporary file beside `path`, hidden, that no other program can foresee.
QString temporaryTemplateFor(const QString& path) {
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX");
}

constexpr QFileDevice::Permissions kFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
    QFileDevice::ReadOther;

// Clears a flag when the scope ends, whichever way.
class ActiveScope {
public:
    explicit ActiveScope(bool& flag)
        : flag_(flag) {
        flag_ = true;
    }
    ~ActiveScope() { flag_ = false; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

private:
    bool& flag_;
};

} // namespace

// Takes one transfer's answer: counts the reads, fires OnDownload and lets the application run
// between reads; the target decides what is kept and whether it is complete.
class TWebUpdate::Receiver : public AnswerReceiver {
public:
    explicit Receiver(TWebUpdate& engine)
        : engine_(engine) {}

    bool headReceived(const AnswerHead& head) override {
        if (engine_.FAborting)
            return false;
        const std::optional<QByteArray> length = head.header("Content-Length");
        hasLength_ = length.has_value();
        if (hasLength_) {
            const std::optional<qint64> value = contentLength(*length);
            if (!value)
                return false;
            engine_.FFileSize = *value;
        } else if (requiresLength()) {
            return false; // nothing is read and no file is made
        }
        engine_.FDownloadedSize = 0;
        return open(head.status);
    }

    bool bodyReceived(const char* data, std::size_t size) override {
        if (engine_.FAborting || !store(data, static_cast<qsizetype>(size)))
            return false;
        engine_.FDownloadedSize += static_cast<qint64>(size);
        if (engine_.OnDownload)
            engine_.OnDownload(clampedToInt(engine_.FFileSize),
                               clampedToInt(engine_.FDownloadedSize));
        const auto now = std::chrono::steady_clock::now();
        if (!lastTurn_ || now - *lastTurn_ >= kMessageInterval) {
            lastTurn_ = now;
            engine_.letApplicationRun();
        }
        return !engine_.FAborting;
    }

    // After the last read: the application sees the transfer's last position, whenever its
    // previous turn was.
    void lastReadDone() {
        if (lastTurn_)
            engine_.letApplicationRun();
    }

    // After the transfer (`completed` when it ended normally): whether it succeeded. Whatever
    // the outcome, nothing of the transfer is left open.
    virtual bool finish(bool completed) = 0;

protected:
    virtual bool requiresLength() const = 0;
    virtual bool open(long status) = 0;
    virtual bool store(const char* data, qsizetype size) = 0;

    TWebUpdate& engine_;
    bool hasLength_ = false;

private:
    // When the application last had a turn during this transfer; nothing before its first read.
    std::optional<std::chrono::steady_clock::time_point> lastTurn_;
};

// An information page or a signature, in memory. An answer larger than the limit is refused
// whole, not read in part. A page counts as read when at least one byte arrived, whatever the
// status (an error page is a page without the fields) and also when the connection broke off;
// a signature only when a success answer arrived complete.
class TWebUpdate::MemoryReceiver : public Receiver {
public:
    enum class Answer { Page, Signature };

    MemoryReceiver(TWebUpdate& engine, Answer answer, qsizetype limit)
        : Receiver(engine)
        , answer_(answer)
        , limit_(limit) {}

    bool finish(bool completed) override {
        return !bytes_.isEmpty() && !tooLarge_ && (completed || answer_ == Answer::Page);
    }
    const QByteArray& bytes() const { return bytes_; }

protected:
    bool requiresLength() const override { return false; }
    bool open(long status) override {
        return answer_ == Answer::Page || (status >= 200 && status < 300);
    }
    bool store(const char* data, qsizetype size) override {
        tooLarge_ = bytes_.size() + size > limit_;
        if (tooLarge_)
            return false;
        bytes_.append(data, size);
        return true;
    }

private:
    Answer answer_;
    qsizetype limit_;
    QByteArray bytes_;
    bool tooLarge_ = false;
};

// The update file: a success answer with a Content-Length that fits in the folder's free
// space, written under a temporary name in the file's folder while its digest is computed, and
// complete when exactly the announced bytes arrived. Only putInPlace() gives it the file's
// name, replacing whatever bore that name before (a file, a symbolic link, a device or pipe
// node) as a folder entry, never opened or written through, so nothing is written outside the
// folder. A body that goes on past its announced length is not read further. discard() leaves
// no file under that name, also not an older one the handler agreed to replace, nor an older
// signature beside it: the installer that runs next must not find something to install.
class TWebUpdate::FileReceiver : public Receiver {
public:
    FileReceiver(TWebUpdate& engine, const QString& path)
        : Receiver(engine)
        , path_(path)
        , file_(temporaryTemplateFor(path))
        , writer_(file_) {}

    bool finish(bool completed) override {
        if (completed && file_.isOpen() && hasLength_ &&
            engine_.FDownloadedSize == engine_.FFileSize)
            return writer_.finish();
        writer_.abandon();
        return false;
    }

    // After a successful finish().
    FileDigest::Value digest() { return writer_.digest(); }

    // Gives the file its name. A signature takes "<name>.minisig" first, so that whoever waits
    // for the pair finds it once the file is there; without one, an older signature there goes.
    bool putInPlace(const std::optional<QByteArray>& signature) {
        const QString signaturePath = path_ + kSignatureSuffix;
        if (!signature)
            return removeEntry(signaturePath) && renameInto(file_, path_);
        QTemporaryFile signatureFile(temporaryTemplateFor(signaturePath));
        return signatureFile.open() && signatureFile.setPermissions(kFilePermissions) &&
               signatureFile.write(*signature) == signature->size() &&
               renameInto(signatureFile, signaturePath) && renameInto(file_, path_);
    }

    void discard() {
        if (!file_.fileName().isEmpty())
            file_.remove();
        removeEntry(path_);
        removeEntry(path_ + kSignatureSuffix);
    }

protected:
    bool requiresLength() const override { return true; }
    bool open(long status) override {
        return status >= 200 && status < 300 && fitsInFolder() && file_.open() &&
               file_.setPermissions(kFilePermissions);
    }
    bool store(const char* data, qsizetype size) override {
        if (engine_.FDownloadedSize + size > engine_.FFileSize)
            return false;
        return writer_.write(QByteArrayView(data, size));
    }

private:
    // Whether the folder's free space takes the announced file (when the system tells it).
    bool fitsInFolder() const {
        const qint64 available = QStorageInfo(QFileInfo(path_).absolutePath()).bytesAvailable();
        return available < 0 || engine_.FFileSize <= available;
    }

    // Removes the folder entry at `path`, whatever it is but a folder; true when none is left.
    static bool removeEntry(const QString& path) {
        std::error_code error;
        std::filesystem::remove(QFile::encodeName(path).toStdString(), error);
        return !error;
    }

    QString path_;
    QTemporaryFile file_;
    // Declared after the file it writes, so that it ends first.
    BackgroundFileWriter writer_;
};

TWebUpdate::TWebUpdate() = default;

TWebUpdate::~TWebUpdate() {
    Abort();
}

void TWebUpdate::letApplicationRun() {
    if (processMessages)
        processMessages();
}

void TWebUpdate::fire(const std::function<void()>& event) {
    if (event)
        event();
}

bool TWebUpdate::CheckForAnUpdate() {
    if (FActive)
        return false;
    const ActiveScope active(FActive);
    fileDownloaded_ = false;
    fields_.RedirectionURL.clear();
    fire(OnBeforeGetInfo);
    bool succeeded = ReadInfoPage();
    fire(OnAfterGetInfo);
    if (fields_.ProductName.isEmpty() || fields_.ProductVersion.isEmpty()) {
        fire(OnDownloadError);
        succeeded = false;
    }
    if (!succeeded || !IsNewerVersion())
        return false;

    bool CanUpdate = true;
    if (OnUpdateAvailable)
        OnUpdateAvailable(ProductInfo.Version, fields_.ProductVersion, CanUpdate);
    if (!CanUpdate)
        return false;

    bool ShowInfo = true;
    bool CheckForUpdate = true;
    if (OnBeforeShowInfo)
        OnBeforeShowInfo(ShowInfo, CheckForUpdate);
    if (ShowInfo && infoWindow != nullptr) {
        const bool accepted = infoWindow->execute(FInfo, CheckForUpdate);
        if (OnAfterShowInfo)
            OnAfterShowInfo(CheckForUpdate);
        if (!accepted)
            return false;
    }
    return DownloadClientFile();
}

void TWebUpdate::Abort() {
    FAborting = true;
    if (cancellation_)
        cancellation_->cancel();
}

bool TWebUpdate::ReadInfoPage() {
    for (int page = 1;; ++page) {
        const QString redirection = fields_.RedirectionURL;
        fields_ = InfoPageFields{};
        fields_.RedirectionURL = redirection;
        const QString address = redirection.isEmpty() ? ProductInfo.URL() : redirection;
        MemoryReceiver receiver(*this, MemoryReceiver::Answer::Page, kMaxPageBytes);
        if (!HttpTransfer(address, receiver))
            return false;
        FInfo = pageLines(receiver.bytes());
        fields_ = ParseInfoPage(FInfo, TagInfo);
        if (fields_.RedirectionURL.isEmpty())
            return true;
        // A page that sends the reader back to itself, or a chain without end.
        if (fields_.RedirectionURL == address || page == kMaxInfoPages) {
            fire(OnDownloadError);
            return false;
        }
    }
}

bool TWebUpdate::HttpTransfer(const QString& address, Receiver& receiver) {
    FAborting = false;
    cancellation_ = std::make_shared<TransferCancellation>();
    SplitAddress split = SplitURL(address);
    if (split.host.isEmpty())
        split.host = SplitURL(ProductInfo.URL()).host;

    bool completed = false;
    if (isPlainHost(split.host)) {
        const quint16 port = static_cast<quint16>(HTTPPort & 0xFFFF);
        const QByteArray url =
            (HTTPPort == kTlsPort ? "https://" : "http://") + split.host.toLatin1() +
            (port != 0 ? ':' + QByteArray::number(port) : QByteArray()) + urlPath(split.path);
        const bool authorised = receivesCredential(split.host);
        QList<QByteArray> headers{
            QByteArrayLiteral("Accept: */*"),
            QByteArrayLiteral("Pragma: no-cache"),
            QByteArrayLiteral("Cache-Control: no-cache"),
        };
        if (authorised)
            headers.insert(
                1, "Authorization: Basic " +
                       (updateCredential.userName + QLatin1Char(':') + updateCredential.password)
                           .toUtf8()
                           .toBase64());
        const std::optional<BasicCredentials> connectionCredentials =
            !authorised || UserName.isEmpty()
                ? std::nullopt
                : std::optional<BasicCredentials>({UserName, Password});
        try {
            completed = CurlTransfer(updatePolicy(updateCaFile, connectTimeout, readTimeout))
                            .stream(CurlTransfer::Method::Get, url, headers, connectionCredentials,
                                    receiver, cancellation_.get());
        } catch (const std::exception&) {
            completed = false;
        }
        receiver.lastReadDone();
    }
    const bool succeeded = receiver.finish(completed) && !FAborting;
    cancellation_.reset();
    if (!succeeded && !FAborting)
        fire(OnDownloadError);
    return succeeded;
}

bool TWebUpdate::receivesCredential(const QString& host) const {
    return std::any_of(credentialAddresses.cbegin(), credentialAddresses.cend(),
                       [&host](const QString& address) {
                           const QString credentialHost = SplitURL(address).host;
                           return !credentialHost.isEmpty() &&
                                  credentialHost.compare(host, Qt::CaseInsensitive) == 0;
                       });
}

bool TWebUpdate::IsNewerVersion() {
    const bool newer =
        ::IsNewerVersion(ProductInfo.Version, fields_.ProductVersion, ProductInfo.VersionFormat);
    if (!newer)
        fire(OnNoUpdateFound);
    return newer;
}

QString TWebUpdate::targetPath() {
    privateFolder_.clear();
    if (!TargetFolder.isEmpty() && QFileInfo(TargetFolder).isDir())
        return QDir(TargetFolder).filePath(fields_.ClientFileName);
    // The shared temporary folder is everyone's: a name there could be foreseen and taken
    // first. A folder of the download's own, which only this user may enter, cannot.
    QTemporaryDir folder(
        QDir(QDir::tempPath()).filePath(QStringLiteral("tampileur-update-XXXXXX")));
    if (!folder.isValid())
        return {};
    folder.setAutoRemove(false);
    privateFolder_ = folder.path();
    return QDir(privateFolder_).filePath(fields_.ClientFileName);
}

bool TWebUpdate::DownloadClientFile() {
    // The page names a file inside the target folder, nothing else.
    if (!isPlainFileName(fields_.ClientFileName)) {
        fire(OnDownloadError);
        return false;
    }
    FFileName = targetPath();
    if (OnGetClientFileName)
        OnGetClientFileName(FFileName);
    // The private folder goes again unless the file is in it.
    const auto removeEmptyPrivateFolder = [this] {
        if (!privateFolder_.isEmpty())
            QDir().rmdir(privateFolder_);
    };
    // No folder could take the file.
    if (FFileName.isEmpty()) {
        removeEmptyPrivateFolder();
        fire(OnDownloadError);
        return false;
    }
    // A link counts as there even when it leads nowhere.
    const QFileInfo existing(FFileName);
    if (existing.exists() || existing.isSymLink()) {
        bool Overwrite = false;
        if (OnClientFileExists)
            OnClientFileExists(FFileName, Overwrite);
        if (!Overwrite) {
            removeEmptyPrivateFolder();
            fire(OnDownloadError);
            return false;
        }
    }
    if (OnBeforeDownload)
        OnBeforeDownload(FFileName);
    const bool downloaded = transferClientFile();
    removeEmptyPrivateFolder();
    if (OnAfterDownload)
        OnAfterDownload(FFileName);
    return downloaded;
}

bool TWebUpdate::transferClientFile() {
    FileReceiver file(*this, FFileName);
    bool downloaded = HttpTransfer(fields_.UpdateURL, file);
    std::optional<QByteArray> signature;
    if (downloaded && updatePublicKey) {
        signature = verifiedSignature(file.digest());
        downloaded = signature.has_value();
    }
    if (downloaded && !file.putInPlace(signature)) {
        fire(OnDownloadError);
        downloaded = false;
    }
    if (!downloaded)
        file.discard();
    fileDownloaded_ = downloaded;
    return downloaded;
}

std::optional<QByteArray> TWebUpdate::verifiedSignature(const FileDigest::Value& fileDigest) {
    MemoryReceiver receiver(*this, MemoryReceiver::Answer::Signature,
                            MinisignSignature::kMaxTextBytes);
    if (!HttpTransfer(fields_.UpdateURL + kSignatureSuffix, receiver))
        return std::nullopt;
    try {
        // The comment ties the file to this page's product, version and name, and the version
        // must be newer however the installed one is compared here: an older build cannot be
        // passed off under a newer number.
        const QString comment = verifySignature(MinisignSignature::parse(receiver.bytes()),
                                                *updatePublicKey, fileDigest);
        if (comment == updateTrustedComment(fields_) &&
            ::IsNewerVersion(ProductInfo.Version, fields_.ProductVersion,
                             TVersionFormat::vfStandard))
            return receiver.bytes();
    } catch (const SignatureError&) {
        // Refused like any other failed download.
    }
    fire(OnDownloadError);
    return std::nullopt;
}
