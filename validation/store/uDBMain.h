#pragma once

#include <QString>
#include <future>
#include <memory>

// The validator's local store: one encrypted SQLite database file with two single-row tables,
// `config` (device configuration) and `quota` (remaining quota). Constructing it opens and checks
// the store. Every operation runs one statement on the file's current content (nothing is cached
// between statements), one statement at a time across threads, and lets store errors
// (StoreError, ConversionError; see StoreErrors.h) travel to its caller. Reads convert their
// value as ScalarValue.h describes; a quota update is on the disk when it returns.
class TDBMain {
public:
    // Opens the store file at `path`, encrypted under `password`. Throws StoreOpenError when
    // the folder or the file is missing, the file is not a store, the password is wrong or the
    // database is damaged; nothing is created then. The key is derived here, once.
    TDBMain(const QString& path, const QString& password);
    // Starts opening the store on a thread of its own and returns at once, so that a program's
    // start goes on while the key is derived. waitUntilOpen() waits for the opening and throws
    // what the constructor would; no other member may be called before it returned.
    static std::unique_ptr<TDBMain> openInBackground(const QString& path, const QString& password);
    // Waits until the store is open (at once for a store made by the constructor) and throws
    // its StoreOpenError when it could not be opened.
    void waitUntilOpen();
    ~TDBMain();
    TDBMain(const TDBMain&) = delete;
    TDBMain& operator=(const TDBMain&) = delete;

    void SqlUpdateQuota(int Quota);
    int SqlGetQuota();
    QString SqlGetUsername();
    QString SqlGetPassword();

    // The configuration reads of the web-service client, each read as text.
    QString SqlGetImei();
    QString SqlGetDealerId();
    QString SqlGetParkingId();
    QString SqlGetClientId();
    QString SqlGetRuleType();

private:
    class Impl;
    explicit TDBMain(std::future<std::unique_ptr<Impl>> opening);
    // The open store; throws std::logic_error while it is still opening.
    Impl& impl();

    std::unique_ptr<Impl> impl_;
    std::future<std::unique_ptr<Impl>> opening_;
};
