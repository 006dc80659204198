#pragma once

#include <QString>
#include <QStringView>
#include <array>

// The layout of a store as the store tool creates it: `config` and `quota`, each with its row
// id 1. The validator itself never creates or changes the layout.
namespace StoreSchema {

enum class ColumnKind { Text, Integer };

struct Column {
    const char* name;
    ColumnKind kind;
};

// The configuration columns the program knows, in table order after `id`.
inline constexpr std::array<Column, 7> kConfigColumns{{
    {"imei", ColumnKind::Text},
    {"username", ColumnKind::Text},
    {"password", ColumnKind::Text},
    {"dealer_id", ColumnKind::Integer},
    {"parking_id", ColumnKind::Integer},
    {"client_id", ColumnKind::Integer},
    {"rule_type", ColumnKind::Integer},
}};

// The column that holds the web service's password: never shown.
inline constexpr const char* kServicePasswordColumn = "password";

// The known configuration column of that name, or nullptr.
const Column* findConfigColumn(QStringView name);

QString createConfigTable();
inline constexpr const char* kCreateQuotaTable =
    "create table quota (id integer primary key, quota integer)";
// Inserts the row id 1; one parameter per column of kConfigColumns, in that order.
QString insertConfigRow();
// Inserts the row id 1; the quota is the one parameter.
inline constexpr const char* kInsertQuotaRow = "insert into quota (id, quota) values (1, ?1)";

inline constexpr const char* kSelectConfigRow = "select * from config where id=1";
inline constexpr const char* kSelectQuotaRow = "select * from quota where id=1";
// Sets one known column of the row id 1; the value is the one parameter.
QString updateConfigColumn(const Column& column);

} // namespace StoreSchema
