#pragma once

#include <QString>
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
    std::unique_ptr<Impl> impl_;
};
