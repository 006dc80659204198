#include "validation/store/InMemoryDatabase.h"

#include "validation/store/StoreErrors.h"

#include <cstring>
#include <sqlite3.h>

namespace {

QString lastError(sqlite3* connection) {
    return QString::fromUtf8(sqlite3_errmsg(connection));
}

} // namespace

class InMemoryDatabase::Statement {
public:
    Statement(sqlite3* connection, const QString& sql, const QVariantList& parameters)
        : connection_(connection)
        , sql_(sql) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(connection_, text.constData(), static_cast<int>(text.size()),
                               &statement_, nullptr) != SQLITE_OK)
            fail();
        for (int index = 0; index < parameters.size(); ++index)
            bind(index + 1, parameters.at(index));
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while rows come, false once the statement is done.
    bool step() {
        switch (sqlite3_step(statement_)) {
        case SQLITE_ROW:
            return true;
        case SQLITE_DONE:
            return false;
        default:
            fail();
        }
    }

    int columnCount() const { return sqlite3_column_count(statement_); }

    QString columnName(int column) const {
        return QString::fromUtf8(sqlite3_column_name(statement_, column));
    }

    ScalarValue column(int column) const {
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
            return qint64{sqlite3_column_int64(statement_, column)};
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement_, column);
        case SQLITE_TEXT:
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                sqlite3_column_bytes(statement_, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                              sqlite3_column_bytes(statement_, column));
        default:
            return NullValue{};
        }
    }

private:
    void bind(int index, const QVariant& value) {
        int result = SQLITE_OK;
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType:
            result = sqlite3_bind_null(statement_, index);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            result = sqlite3_bind_int64(statement_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            result = sqlite3_bind_double(statement_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray blob = value.toByteArray();
            result =
                sqlite3_bind_blob64(statement_, index, blob.constData(),
                                    static_cast<sqlite3_uint64>(blob.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            result = sqlite3_bind_text64(statement_, index, text.constData(),
                                         static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            break;
        }
        }
        if (result != SQLITE_OK)
            fail();
    }

    [[noreturn]] void fail() const {
        throw StoreError(
            QStringLiteral("L'instruction « %1 » a échoué : %2").arg(sql_, lastError(connection_)));
    }

    sqlite3* connection_;
    QString sql_;
    sqlite3_stmt* statement_ = nullptr;
};

void InMemoryDatabase::ConnectionCloser::operator()(sqlite3* connection) const {
    sqlite3_close(connection);
}

InMemoryDatabase::InMemoryDatabase() {
    sqlite3* connection = nullptr;
    const int opened = sqlite3_open_v2(":memory:", &connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    connection_.reset(connection);
    if (opened != SQLITE_OK) {
        throw StoreError(QStringLiteral("La base en mémoire n'a pas pu être ouverte : %1")
                             .arg(connection != nullptr ? lastError(connection)
                                                        : QStringLiteral("mémoire insuffisante")));
    }
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Sorting and temporary tables must not spill into temporary files.
    execute(QStringLiteral("pragma temp_store=memory"));
}

InMemoryDatabase::InMemoryDatabase(const QByteArray& image)
    : InMemoryDatabase() {
    // SQLite takes this copy over and frees it, also when deserializing fails.
    auto* buffer =
        static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(image.size())));
    if (buffer == nullptr && !image.isEmpty())
        throw StoreError(QStringLiteral("Mémoire insuffisante pour charger la base"));
    if (!image.isEmpty())
        std::memcpy(buffer, image.constData(), static_cast<size_t>(image.size()));
    const int loaded =
        sqlite3_deserialize(connection_.get(), "main", buffer, image.size(), image.size(),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (loaded != SQLITE_OK)
        throw StoreError(QStringLiteral("La base n'a pas pu être chargée en mémoire : %1")
                             .arg(lastError(connection_.get())));
    // An in-memory database keeps its rollback journal in memory already; say so explicitly.
    scalar(QStringLiteral("pragma journal_mode=memory"));
}

InMemoryDatabase::~InMemoryDatabase() = default;

ScalarValue InMemoryDatabase::scalar(const QString& sql, const QVariantList& parameters) {
    Statement statement(connection_.get(), sql, parameters);
    if (!statement.step() || statement.columnCount() == 0)
        return NoValue{};
    return statement.column(0);
}

QList<ColumnValue> InMemoryDatabase::firstRow(const QString& sql, const QVariantList& parameters) {
    Statement statement(connection_.get(), sql, parameters);
    QList<ColumnValue> row;
    if (statement.step()) {
        for (int column = 0; column < statement.columnCount(); ++column)
            row.append({statement.columnName(column), statement.column(column)});
    }
    return row;
}

int InMemoryDatabase::execute(const QString& sql, const QVariantList& parameters) {
    Statement statement(connection_.get(), sql, parameters);
    while (statement.step()) {
    }
    return sqlite3_changes(connection_.get());
}

QByteArray InMemoryDatabase::image() const {
    sqlite3_int64 size = 0;
    unsigned char* data = sqlite3_serialize(connection_.get(), "main", &size, 0);
    if (data == nullptr)
        throw StoreError(QStringLiteral("L'image de la base n'a pas pu être produite : %1")
                             .arg(lastError(connection_.get())));
    QByteArray image(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    sqlite3_free(data);
    return image;
}

QString InMemoryDatabase::integrityProblem() {
    try {
        const QString verdict =
            ScalarConversion::toText(scalar(QStringLiteral("pragma integrity_check")));
        return verdict == QStringLiteral("ok") ? QString() : verdict;
    } catch (const std::runtime_error& error) {
        return QString::fromUtf8(error.what());
    }
}
