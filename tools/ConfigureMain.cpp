// tampileur-configure: writes values into the installation's system settings file, as an
// installer does (the MSI runs it with the system's rights at every install and upgrade):
//   tampileur-configure Key=Value...
// Every other value of the file stays; see common/SystemSettingsWrite.h.
#include "common/InstallationSettings.h"
#include "common/SystemSettingsWrite.h"
#include "platform/SettingsFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    // The wide command line on Windows, so that a value keeps every character.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream output(stdout);
    QTextStream errors(stderr);
    if (arguments.isEmpty()) {
        errors << "Usage : tampileur-configure Clé=valeur...\n";
        return 2;
    }
    const QString file = QDir::toNativeSeparators(systemSettingsFile());
    try {
        const QMap<QString, QString> values = systemSettingsFromArguments(arguments);
        if (values.isEmpty()) {
            output << QStringLiteral("%1 : aucune valeur donnée, rien n'est modifié.\n").arg(file);
            return 0;
        }
        writeSystemSettings(file, values);
        output << QStringLiteral("%1 : %2 écrits.\n")
                      .arg(file, values.keys().join(QStringLiteral(", ")));
        return 0;
    } catch (const SettingsError& error) {
        errors << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
}
