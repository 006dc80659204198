#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

// The content of a new store. A null QVariant writes NULL; any QVariant is stored as
// InMemoryDatabase binds it (integers as integers, strings as text, ...).
struct ConfigRow {
    QVariant imei;
    QVariant username;
    QVariant password; // the web service's password
    QVariant dealerId;
    QVariant parkingId;
    QVariant clientId;
    QVariant ruleType;

    // In the order of StoreSchema::kConfigColumns.
    QVariantList values() const;
};

struct StoreContent {
    // The row id 1 of each table; std::nullopt leaves that table empty.
    std::optional<ConfigRow> config;
    std::optional<QVariant> quota;
};

enum class ExistingStore { Keep, Replace };

// Writes a new store at `path` encrypted under `password`, creating its folders as needed; the
// file gets mode 0600. With ExistingStore::Keep an existing file is left alone and
// StoreExistsError is thrown; with Replace it is replaced atomically. Other failures throw
// StoreError.
void createStore(const QString& path, const QString& password, const StoreContent& content,
                 ExistingStore existing);
