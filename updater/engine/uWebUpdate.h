#pragma once

#include "net/CurlTransfer.h"
#include "updater/engine/UpdateRules.h"
#include "updater/signature/FileDigest.h"
#include "updater/signature/MinisignKey.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Shows the information page before a download and asks whether to go on; the window lives
// with the program's other windows, the engine only knows this interface.
class InfoWindow {
public:
    virtual ~InfoWindow() = default;
    // True when the user accepts. `CheckForUpdate` is the check box, preset by the caller.
    virtual bool execute(const QStringList& page, bool& CheckForUpdate) = 0;
};

// The update engine: fetches the update server's information page (following the redirections
// the page names), compares the version it publishes with the installed one and downloads the
// update file into the target folder, reporting each step through the events below. Everything
// runs on the calling (user-interface) thread inside CheckForAnUpdate; during a transfer the
// engine calls processMessages so the application stays responsive (after the first read, then
// after a read at most once a frame, and after the last read), and a check started from there
// returns false at once.
//
// Every request is a GET in HTTP/1.0 with the user agent "TirvoUpdater", "Accept: */*" and
// nothing taken from a cache; it goes to HTTPPort, over TLS (verified against the system's
// authorities and updateCaFile) when the port is 443 and in plain HTTP otherwise, whatever
// scheme the address names, through the session's proxy (see CurlTransfer). Only requests to
// the hosts of credentialAddresses carry the update credential's Basic Authorization.
//
// The update file is written under a temporary name in the target folder and takes the page's
// file name only once it arrived complete (and its signature holds, with updatePublicKey): a
// failed download leaves no file under that name. Whatever bore the name before (file,
// symbolic link, device node) counts as an existing file and is replaced, never written
// through. Answers are bounded: an information page above 1 MiB, a signature above 4 KiB, an
// update file announced larger than its folder's free space (refused before any of its bytes
// is read) and one that goes on past its Content-Length are refused as failed transfers,
// without reading them further. A transfer slower than 1 KiB/s over a whole readTimeout fails.
class TWebUpdate {
public:
    TWebUpdate();
    // Aborts a transfer under way first.
    ~TWebUpdate();
    TWebUpdate(const TWebUpdate&) = delete;
    TWebUpdate& operator=(const TWebUpdate&) = delete;

    // Configuration.
    TProductInfo ProductInfo;
    TTagInfo TagInfo;
    // Handed to the connection to the hosts of credentialAddresses, as the update credential.
    QString UserName;
    QString Password;
    // Folder that receives the update file. When it names no existing folder, the file goes
    // to a folder made for it in the system's temporary folder (mode 0700, a name nobody can
    // foresee), removed again when nothing was downloaded into it.
    QString TargetFolder;
    // Port of every request; 443 also switches TLS on.
    quint32 HTTPPort = 80;
    // The update credential (Basic authentication against the update server).
    BasicCredentials updateCredential;
    // The addresses (the information page's and its fallback's) whose hosts receive the update
    // credential. Every request uses HTTPPort and the scheme it implies, so the host alone
    // tells; a request to any other host (a mirror, a page redirected elsewhere) goes without
    // Authorization.
    QStringList credentialAddresses;
    // The minisign key update files must be signed with; without it a file is trusted on TLS
    // alone. With it, once the file arrived whole, its signature is fetched from the file's
    // address followed by ".minisig" (same host rules) and must be a prehashed signature by
    // this key of the file's digest, whose trusted comment is updateTrustedComment() of the
    // page and names a version newer than the installed one in the standard comparison;
    // anything else is a failed download. The signature is kept beside the file, as
    // "<file>.minisig", and takes that name before the file takes its own.
    std::optional<MinisignPublicKey> updatePublicKey;
    // An extra trusted authority bundle for TLS; empty for none.
    QString updateCaFile;
    // Longest wait for a connection (TLS handshake included), and longest time below 1 KiB/s
    // once connected; a transfer that keeps receiving faster may take any time.
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds readTimeout{30000};
    // Lets the application process its pending events (and show the last OnDownload's
    // position); called between reads as the class comment says, never for every read.
    std::function<void()> processMessages;
    // The information window of a found update; without one the update is accepted unseen.
    InfoWindow* infoWindow = nullptr;

    // Events, fired in this order as far as a check gets; an unset event is skipped.
    std::function<void()> OnBeforeGetInfo;
    // After every read of any transfer: the last Content-Length and the bytes read so far.
    std::function<void(int Total, int Downloaded)> OnDownload;
    // A transfer failed; the page gave no product name or version; an existing file may not be
    // overwritten; the page's file name or redirections cannot be used.
    std::function<void()> OnDownloadError;
    std::function<void()> OnAfterGetInfo;
    std::function<void()> OnNoUpdateFound;
    std::function<void(const QString& ActualVersion, const QString& NewVersion, bool& CanUpdate)>
        OnUpdateAvailable;
    std::function<void(bool& ShowInfo, bool& CheckForUpdate)> OnBeforeShowInfo;
    std::function<void(bool CheckForUpdate)> OnAfterShowInfo;
    std::function<void(QString& FileName)> OnGetClientFileName;
    std::function<void(QString& FileName, bool& Overwrite)> OnClientFileExists;
    std::function<void(const QString& FileName)> OnBeforeDownload;
    // After the file transfer, whether it succeeded or not.
    std::function<void(const QString& FileName)> OnAfterDownload;

    // Runs one complete check. True only when a newer version was found and its file was
    // downloaded completely (and verified, with updatePublicKey). False at once, changing
    // nothing, while a check runs.
    bool CheckForAnUpdate();
    // Stops a transfer under way at its next read; the check then ends with false.
    void Abort();

    // Results of the last check, taken from the page.
    QString ProductName() const { return fields_.ProductName; }
    QString ProductVersion() const { return fields_.ProductVersion; }
    QString UpdateURL() const { return fields_.UpdateURL; }
    QString ClientFileName() const { return fields_.ClientFileName; }
    QString RedirectionURL() const { return fields_.RedirectionURL; }
    QString Author() const { return fields_.Author; }
    QString EMail() const { return fields_.EMail; }
    QString RunParameters() const { return fields_.RunParameters; }
    bool Active() const { return FActive; }
    // Whether the last check's update file arrived whole (and verified, with updatePublicKey)
    // and bears its name; OnAfterDownload may ask.
    bool fileDownloaded() const { return fileDownloaded_; }

private:
    class Receiver;
    class MemoryReceiver;
    class FileReceiver;

    bool ReadInfoPage();
    // Fetches `address` into `receiver`; fires OnDownloadError on failure, except after Abort.
    bool HttpTransfer(const QString& address, Receiver& receiver);
    bool receivesCredential(const QString& host) const;
    bool IsNewerVersion();
    bool DownloadClientFile();
    bool transferClientFile();
    // The update file's signature text when it holds for the file of this digest; nothing,
    // after OnDownloadError (unless aborted), when it does not.
    std::optional<QByteArray> verifiedSignature(const FileDigest::Value& fileDigest);
    // The file's path in the target folder (or in a private folder made now); empty when no
    // folder can take it.
    QString targetPath();
    void letApplicationRun();
    static void fire(const std::function<void()>& event);

    bool FActive = false;
    bool FAborting = false;
    std::shared_ptr<TransferCancellation> cancellation_;
    QStringList FInfo;
    QString FFileName;
    // The folder made for this download when the target folder names none; empty otherwise.
    QString privateFolder_;
    qint64 FFileSize = 0;
    qint64 FDownloadedSize = 0;
    bool fileDownloaded_ = false;
    InfoPageFields fields_;
};
