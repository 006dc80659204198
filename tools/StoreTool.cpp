#include "tools/StoreTool.h"

#include "common/ApplicationFolders.h"
#include "common/InstallationSettings.h"
#include "platform/GroupSharedFolders.h"
#include "validation/store/ScalarValue.h"
#include "validation/store/StoreAdministration.h"
#include "validation/store/StoreCreation.h"
#include "validation/store/StoreErrors.h"
#include "validation/store/StoreSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <limits>
#include <stdexcept>

namespace {

const char kUsage[] =
    "Utilisation :\n"
    "  tampileur-store init --imei X --username U --dealer-id N --parking-id N --client-id N\n"
    "                       --rule-type N --quota N [--force]\n"
    "      crée la base ; le mot de passe du service est lu sur l'entrée standard (une ligne)\n"
    "  tampileur-store show\n"
    "  tampileur-store set-quota N\n"
    "  tampileur-store set COLONNE VALEUR     (imei, username, dealer_id, parking_id,\n"
    "                                         client_id, rule_type)\n"
    "  tampileur-store set password           (le mot de passe est lu sur l'entrée standard)\n"
    "La base et son mot de passe viennent des réglages de l'installation (StorePassword,\n"
    "SharedDocumentsFolder).\n";

const QString kMaskedSecret = QStringLiteral("********");
// The group of the counter's users, which the package makes.
const QString kCounterGroup = QStringLiteral("tampileur");

class CommandLineError : public std::runtime_error {
public:
    explicit CommandLineError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

class NumberError : public std::runtime_error {
public:
    NumberError(const QString& text, const QString& what)
        : std::runtime_error(
              QStringLiteral("« %1 » n'est pas un nombre entier décimal valable pour %2.")
                  .arg(text, what)
                  .toStdString()) {}
};

qint64 parseInteger(const QString& text, const QString& what) {
    const std::optional<qint64> value = ScalarConversion::parseDecimalInteger(text);
    if (!value)
        throw NumberError(text, what);
    return *value;
}

int parseQuota(const QString& text, const QString& what) {
    const qint64 value = parseInteger(text, what);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw NumberError(text, what);
    return static_cast<int>(value);
}

// A secret never travels on the command line, where every user of the machine can see it.
QString readServicePassword(QTextStream& input) {
    QString line = input.readLine();
    if (line.endsWith(u'\r'))
        line.chop(1);
    if (line.isEmpty())
        throw CommandLineError(QStringLiteral("Le mot de passe du service est attendu sur l'entrée "
                                              "standard (une ligne non vide)."));
    return line;
}

void expectArgumentCount(const QStringList& arguments, qsizetype count) {
    if (arguments.size() != count)
        throw CommandLineError(
            QStringLiteral("Nombre d'arguments incorrect pour « %1 ».").arg(arguments.value(0)));
}

// `--name value` pairs and the --force flag of init; every option given once.
class InitOptions {
public:
    explicit InitOptions(const QStringList& arguments) {
        static const QStringList known{
            QStringLiteral("--imei"),      QStringLiteral("--username"),
            QStringLiteral("--dealer-id"), QStringLiteral("--parking-id"),
            QStringLiteral("--client-id"), QStringLiteral("--rule-type"),
            QStringLiteral("--quota")};
        for (qsizetype index = 1; index < arguments.size(); ++index) {
            const QString& option = arguments.at(index);
            if (option == QStringLiteral("--force")) {
                force_ = true;
            } else if (!known.contains(option)) {
                throw CommandLineError(QStringLiteral("Option inconnue : « %1 ».").arg(option));
            } else if (values_.contains(option)) {
                throw CommandLineError(
                    QStringLiteral("Option donnée deux fois : « %1 ».").arg(option));
            } else if (index + 1 >= arguments.size()) {
                throw CommandLineError(
                    QStringLiteral("Valeur manquante après « %1 ».").arg(option));
            } else {
                values_.insert(option, arguments.at(++index));
            }
        }
        for (const QString& option : known) {
            if (!values_.contains(option))
                throw CommandLineError(
                    QStringLiteral("Option obligatoire manquante : « %1 ».").arg(option));
        }
    }

    bool force() const { return force_; }
    QString text(const char* option) const { return values_.value(QString::fromLatin1(option)); }
    qint64 integer(const char* option) const {
        return parseInteger(text(option), QString::fromLatin1(option));
    }

private:
    QMap<QString, QString> values_;
    bool force_ = false;
};

struct StoreLocation {
    QString path;
    QString password;
    // The folders of every counter user, when the settings name a shared documents folder.
    QStringList sharedFolders;
};

StoreLocation storeLocation() {
    const InstallationSettings settings = InstallationSettings::load();
    const ApplicationFolders folders(settings.sharedDocumentsFolder());
    StoreLocation location{folders.store(), settings.required(QStringLiteral("StorePassword")), {}};
    if (!settings.optional(QStringLiteral("SharedDocumentsFolder")).isEmpty())
        location.sharedFolders = folders.writtenFolders();
    return location;
}

QString displayed(const ColumnValue& column) {
    if (std::holds_alternative<NullValue>(column.value))
        return QStringLiteral("NULL");
    if (column.name == QLatin1String(StoreSchema::kServicePasswordColumn))
        return kMaskedSecret;
    if (const auto* blob = std::get_if<QByteArray>(&column.value))
        return QStringLiteral("<blob de %1 octets>").arg(blob->size());
    return ScalarConversion::toText(column.value);
}

void printRow(QTextStream& output, const char* table, const QList<ColumnValue>& row) {
    if (row.isEmpty()) {
        output << table << " : aucune ligne id 1\n";
        return;
    }
    output << table << " :\n";
    for (const ColumnValue& column : row)
        output << "  " << column.name << " = " << displayed(column) << '\n';
}

int init(const QStringList& arguments, QTextStream& input, QTextStream& output,
         QTextStream& errors) {
    const InitOptions options(arguments);
    const ConfigRow config{
        options.text("--imei"),
        options.text("--username"),
        QVariant(), // read below, once the arguments are known to be right
        options.integer("--dealer-id"),
        options.integer("--parking-id"),
        options.integer("--client-id"),
        options.integer("--rule-type"),
    };
    const int quota = parseQuota(options.text("--quota"), QStringLiteral("--quota"));
    const StoreLocation location = storeLocation();
    StoreContent content{config, quota};
    content.config->password = readServicePassword(input);
    // Made by root for every counter user: the tree is the group's, so that each user's
    // validator writes its log, its version file and the store there.
    const GroupSharedFolders::Sharing sharing =
        GroupSharedFolders::share(location.sharedFolders, kCounterGroup);
    if (sharing == GroupSharedFolders::Sharing::NoSuchGroup)
        errors << "tampileur-store : le groupe « " << kCounterGroup
               << " » n'existe pas (le paquet le crée) : les dossiers de la base restent à qui "
                  "les crée, et seul lui pourra s'en servir.\n";
    const bool shared = sharing == GroupSharedFolders::Sharing::Shared;
    const bool existed = QFileInfo::exists(location.path);
    createStore(location.path, location.password, content,
                options.force() ? ExistingStore::Replace : ExistingStore::Keep);
    if (shared && !existed)
        GroupSharedFolders::shareFile(location.path);
    output << "Base créée : " << QDir::toNativeSeparators(location.path) << '\n';
    return StoreTool::Success;
}

int show(const QStringList& arguments, QTextStream& output) {
    expectArgumentCount(arguments, 1);
    const StoreLocation location = storeLocation();
    StoreAdministration store(location.path, location.password);
    printRow(output, "config", store.configRow());
    printRow(output, "quota", store.quotaRow());
    return StoreTool::Success;
}

int reportChange(bool changed, const char* table, QTextStream& output, QTextStream& errors) {
    if (!changed) {
        errors << "tampileur-store : la table " << table
               << " n'a pas de ligne id 1 ; rien n'a été modifié.\n";
        return StoreTool::Failure;
    }
    output << "Valeur enregistrée.\n";
    return StoreTool::Success;
}

int setQuota(const QStringList& arguments, QTextStream& output, QTextStream& errors) {
    expectArgumentCount(arguments, 2);
    const int quota = parseQuota(arguments.at(1), QStringLiteral("le quota"));
    const StoreLocation location = storeLocation();
    StoreAdministration store(location.path, location.password);
    return reportChange(store.setQuota(quota), "quota", output, errors);
}

int setValue(const QStringList& arguments, QTextStream& input, QTextStream& output,
             QTextStream& errors) {
    if (arguments.size() < 2)
        throw CommandLineError(QStringLiteral("Nom de colonne manquant après « set »."));
    const StoreSchema::Column* column = StoreSchema::findConfigColumn(arguments.at(1));
    if (column == nullptr)
        throw CommandLineError(QStringLiteral("Colonne inconnue : « %1 ».").arg(arguments.at(1)));
    const bool secret = arguments.at(1) == QLatin1String(StoreSchema::kServicePasswordColumn);
    if (secret && arguments.size() > 2)
        throw CommandLineError(QStringLiteral("Le mot de passe du service se lit sur l'entrée "
                                              "standard, jamais sur la ligne de commande."));
    expectArgumentCount(arguments, secret ? 2 : 3);

    QVariant value;
    if (column->kind == StoreSchema::ColumnKind::Integer)
        value = parseInteger(arguments.at(2), arguments.at(1));
    else if (!secret)
        value = arguments.at(2);
    const StoreLocation location = storeLocation();
    if (secret)
        value = readServicePassword(input);
    StoreAdministration store(location.path, location.password);
    return reportChange(store.setConfigValue(*column, value), "config", output, errors);
}

int dispatch(const QStringList& arguments, QTextStream& input, QTextStream& output,
             QTextStream& errors) {
    const QString command = arguments.value(0);
    if (command == QStringLiteral("init"))
        return init(arguments, input, output, errors);
    if (command == QStringLiteral("show"))
        return show(arguments, output);
    if (command == QStringLiteral("set-quota"))
        return setQuota(arguments, output, errors);
    if (command == QStringLiteral("set"))
        return setValue(arguments, input, output, errors);
    if (command == QStringLiteral("--help") || command == QStringLiteral("help")) {
        output << kUsage;
        return StoreTool::Success;
    }
    throw CommandLineError(command.isEmpty()
                               ? QStringLiteral("Commande manquante.")
                               : QStringLiteral("Commande inconnue : « %1 ».").arg(command));
}

int exitCodeOf(const StoreOpenError& error) {
    switch (error.cause()) {
    case StoreOpenError::Cause::MissingFolder:
    case StoreOpenError::Cause::MissingFile:
        return StoreTool::MissingStore;
    case StoreOpenError::Cause::NotAStore:
    case StoreOpenError::Cause::WrongPasswordOrNotAStore:
    case StoreOpenError::Cause::Damaged:
        return StoreTool::NotAStore;
    case StoreOpenError::Cause::Unreadable:
        break;
    }
    return StoreTool::Failure;
}

} // namespace

int StoreTool::run(const QStringList& arguments, QTextStream& input, QTextStream& output,
                   QTextStream& errors) {
    const auto fail = [&errors](const std::exception& error, int code) {
        errors << "tampileur-store : " << QString::fromUtf8(error.what()) << '\n';
        return code;
    };
    try {
        return dispatch(arguments, input, output, errors);
    } catch (const CommandLineError& error) {
        const int code = fail(error, UsageError);
        errors << kUsage;
        return code;
    } catch (const NumberError& error) {
        return fail(error, BadNumber);
    } catch (const SettingsError& error) {
        return fail(error, MissingSetting);
    } catch (const StoreOpenError& error) {
        return fail(error, exitCodeOf(error));
    } catch (const StoreExistsError& error) {
        errors << "tampileur-store : " << QString::fromUtf8(error.what())
               << " Ajoutez --force pour la remplacer.\n";
        return StoreExists;
    } catch (const std::exception& error) {
        return fail(error, Failure);
    }
}
