#include "uWebUpdate.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unistd.h>

namespace {

// A page that still names a redirection after this many pages ends the check.
constexpr int kMaxInfoPages = 10;
// The information page is held in memory whole; a larger answer is not an information page.
constexpr qsizetype kMaxPageBytes = 1024 * 1024;
// One read of a transfer, one OnDownload.
constexpr std::size_t kReadBytes = 1025;
constexpr quint32 kTlsPort = 443;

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
        if (engine_.ProcessMessages)
            engine_.ProcessMessages();
        return !engine_.FAborting;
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
};

// The information page, in memory. It counts as read when at least one byte arrived, whatever
// the status (an error page is a page without the fields) and also when the connection broke
// off; an answer larger than any information page is refused whole, not read in part.
class TWebUpdate::PageReceiver : public Receiver {
public:
    using Receiver::Receiver;

    bool finish(bool) override {
        if (page_.isEmpty() || tooLarge_)
            return false;
        engine_.FInfo = pageLines(page_);
        return true;
    }

protected:
    bool requiresLength() const override { return false; }
    bool open(long) override { return true; }
    bool store(const char* data, qsizetype size) override {
        tooLarge_ = page_.size() + size > kMaxPageBytes;
        if (tooLarge_)
            return false;
        page_.append(data, size);
        return true;
    }

private:
    QByteArray page_;
    bool tooLarge_ = false;
};

// The update file: a success answer with a Content-Length, written under a temporary name in
// the file's folder and put in the file's place only when exactly the announced bytes arrived.
// Whatever bore that name before (a file, a symbolic link, a device or pipe node) is replaced
// as a folder entry, never opened or written through, so nothing is written outside the
// folder. A body that goes on past its announced length is not read further. On any failure
// no file remains under that name, also not an older one the handler agreed to replace: the
// installer that runs next must not find something to install.
class TWebUpdate::FileReceiver : public Receiver {
public:
    FileReceiver(TWebUpdate& engine, const QString& path)
        : Receiver(engine)
        , path_(path)
        , file_(QFileInfo(path).absolutePath() + QStringLiteral("/.") + QFileInfo(path).fileName() +
                QStringLiteral(".XXXXXX")) {}

    bool finish(bool completed) override {
        const bool complete = completed && file_.isOpen() && hasLength_ &&
                              engine_.FDownloadedSize == engine_.FFileSize && putInPlace();
        if (!complete) {
            if (!file_.fileName().isEmpty())
                file_.remove();
            QFile::remove(path_);
        }
        return complete;
    }

protected:
    bool requiresLength() const override { return true; }
    bool open(long status) override {
        return status >= 200 && status < 300 && file_.open() &&
               file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    bool store(const char* data, qsizetype size) override {
        if (engine_.FDownloadedSize + size > engine_.FFileSize)
            return false;
        return file_.write(data, size) == size;
    }

private:
    // Makes the content durable, then gives it the file's name in one step.
    bool putInPlace() {
        if (!file_.flush() || ::fsync(file_.handle()) != 0)
            return false;
        file_.close();
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(file_.fileName()).toStdString(),
                                QFile::encodeName(path_).toStdString(), error);
        if (error)
            return false;
        file_.setAutoRemove(false);
        return true;
    }

    QString path_;
    QTemporaryFile file_;
};

TWebUpdate::TWebUpdate() = default;

TWebUpdate::~TWebUpdate() {
    Abort();
}

void TWebUpdate::fire(const std::function<void()>& event) {
    if (event)
        event();
}

bool TWebUpdate::CheckForAnUpdate() {
    if (FActive)
        return false;
    const ActiveScope active(FActive);
    FFields.RedirectionURL.clear();
    fire(OnBeforeGetInfo);
    bool succeeded = ReadInfoPage();
    fire(OnAfterGetInfo);
    if (FFields.ProductName.isEmpty() || FFields.ProductVersion.isEmpty()) {
        fire(OnDownloadError);
        succeeded = false;
    }
    if (!succeeded || !IsNewerVersion())
        return false;

    bool CanUpdate = true;
    if (OnUpdateAvailable)
        OnUpdateAvailable(ProductInfo.Version, FFields.ProductVersion, CanUpdate);
    if (!CanUpdate)
        return false;

    bool ShowInfo = true;
    bool CheckForUpdate = true;
    if (OnBeforeShowInfo)
        OnBeforeShowInfo(ShowInfo, CheckForUpdate);
    if (ShowInfo && InfoWindow != nullptr) {
        const bool accepted = InfoWindow->Execute(FInfo, CheckForUpdate);
        if (OnAfterShowInfo)
            OnAfterShowInfo(CheckForUpdate);
        if (!accepted)
            return false;
    }
    return DownloadClientFile();
}

void TWebUpdate::Abort() {
    FAborting = true;
    if (FCancellation)
        FCancellation->cancel();
}

bool TWebUpdate::ReadInfoPage() {
    for (int page = 1;; ++page) {
        const QString redirection = FFields.RedirectionURL;
        FFields = TInfoPageFields{};
        FFields.RedirectionURL = redirection;
        const QString address = redirection.isEmpty() ? ProductInfo.URL() : redirection;
        PageReceiver receiver(*this);
        if (!HttpTransfer(address, receiver))
            return false;
        FFields = ParseInfoPage(FInfo, TagInfo);
        if (FFields.RedirectionURL.isEmpty())
            return true;
        // A page that sends the reader back to itself, or a chain without end.
        if (FFields.RedirectionURL == address || page == kMaxInfoPages) {
            fire(OnDownloadError);
            return false;
        }
    }
}

bool TWebUpdate::HttpTransfer(const QString& address, Receiver& receiver) {
    FAborting = false;
    FCancellation = std::make_shared<TransferCancellation>();
    SplitAddress split = SplitURL(address);
    if (split.host.isEmpty())
        split.host = SplitURL(ProductInfo.URL()).host;

    bool completed = false;
    if (isPlainHost(split.host)) {
        const quint16 port = static_cast<quint16>(HTTPPort & 0xFFFF);
        const QByteArray url =
            (HTTPPort == kTlsPort ? "https://" : "http://") + split.host.toLatin1() +
            (port != 0 ? ':' + QByteArray::number(port) : QByteArray()) + urlPath(split.path);
        const QByteArray credential =
            (UpdateCredential.userName + QLatin1Char(':') + UpdateCredential.password)
                .toUtf8()
                .toBase64();
        const QList<QByteArray> headers{
            QByteArrayLiteral("Accept: */*"),
            "Authorization: Basic " + credential,
            QByteArrayLiteral("Pragma: no-cache"),
            QByteArrayLiteral("Cache-Control: no-cache"),
        };
        const std::optional<BasicCredentials> connectionCredentials =
            UserName.isEmpty() ? std::nullopt
                               : std::optional<BasicCredentials>({UserName, Password});
        try {
            completed = CurlTransfer(updatePolicy(UpdateCAFile, ConnectTimeout, ReadTimeout))
                            .stream(CurlTransfer::Method::Get, url, headers, connectionCredentials,
                                    receiver, FCancellation.get());
        } catch (const std::exception&) {
            completed = false;
        }
    }
    const bool succeeded = receiver.finish(completed) && !FAborting;
    FCancellation.reset();
    if (!succeeded && !FAborting)
        fire(OnDownloadError);
    return succeeded;
}

bool TWebUpdate::IsNewerVersion() {
    const bool newer =
        ::IsNewerVersion(ProductInfo.Version, FFields.ProductVersion, ProductInfo.VersionFormat);
    if (!newer)
        fire(OnNoUpdateFound);
    return newer;
}

QString TWebUpdate::targetPath() const {
    const QString folder = QFileInfo(TargetFolder).isDir() && !TargetFolder.isEmpty()
                               ? TargetFolder
                               : QDir::tempPath();
    return QDir(folder).filePath(FFields.ClientFileName);
}

bool TWebUpdate::DownloadClientFile() {
    // The page names a file inside the target folder, nothing else.
    if (!isPlainFileName(FFields.ClientFileName)) {
        fire(OnDownloadError);
        return false;
    }
    FFileName = targetPath();
    if (OnGetClientFileName)
        OnGetClientFileName(FFileName);
    // A link counts as there even when it leads nowhere.
    const QFileInfo existing(FFileName);
    if (existing.exists() || existing.isSymLink()) {
        bool Overwrite = false;
        if (OnClientFileExists)
            OnClientFileExists(FFileName, Overwrite);
        if (!Overwrite) {
            fire(OnDownloadError);
            return false;
        }
    }
    if (OnBeforeDownload)
        OnBeforeDownload(FFileName);
    FileReceiver receiver(*this, FFileName);
    const bool downloaded = HttpTransfer(FFields.UpdateURL, receiver);
    if (OnAfterDownload)
        OnAfterDownload(FFileName);
    return downloaded;
}
