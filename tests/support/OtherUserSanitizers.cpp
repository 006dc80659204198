/*
 * Rewrites the sanitizer options of this process for a child that runs as another user, then
 * collects what that child reported. The constructor makes the shared report folder and passes
 * each option through reachable(), which redirects log_path and copies suppressions, and keeps the
 * result in environment_. takeReports() reads that folder afterwards and moves the files to the
 * prefix named by this process's own, unchanged options.
 */
#include "tests/support/OtherUserSanitizers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Both the rewriting and the search for this process's own log_path walk this list, so the first
// variable here that has a log_path decides where reports are moved.
const char* const kOptionVariables[] = {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS",
                                        "TSAN_OPTIONS"};
const QString kReportPrefix = QStringLiteral("report");

// Sanitizer options are `name=value` pairs separated by colons.
QStringList optionsOf(const QString& variable) {
    return qEnvironmentVariable(variable.toLatin1().constData())
        .split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// Where this process's own reports go: the log_path prefix of its options, if any.
QString ownReportPrefix() {
    // Reads the live process environment, not environment_, whose log_path already points at the
    // shared folder.
    for (const char* variable : kOptionVariables) {
        for (const QString& option : optionsOf(QString::fromLatin1(variable))) {
            if (option.startsWith(QStringLiteral("log_path=")))
                return option.section(QLatin1Char('='), 1);
        }
    }
    return {};
}

} // namespace

OtherUserSanitizers::OtherUserSanitizers(const QString& folder)
    : folder_(folder)
    , reportFolder_(folder + QStringLiteral("/sanitizer-reports"))
    , environment_(QProcessEnvironment::systemEnvironment()) {
    // The folder is made first and its mode set explicitly, because the umask would otherwise take
    // away the write permission that others need.
    QDir().mkpath(reportFolder_);
    // Anyone may add a report, as in /tmp.
    QFile::setPermissions(reportFolder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther);
    for (const char* name : kOptionVariables) {
        const QString variable = QString::fromLatin1(name);
        // A variable that is not set stays unset for the child instead of becoming an empty one.
        if (!environment_.contains(variable))
            continue;
        QStringList rewritten;
        for (const QString& option : optionsOf(variable)) {
            const QString key = option.section(QLatin1Char('='), 0, 0);
            // Splitting at the first '=' only keeps any later '=' in the value.
            rewritten << key + QLatin1Char('=') +
                             reachable(key, option.section(QLatin1Char('='), 1));
        }
        environment_.insert(variable, rewritten.join(QLatin1Char(':')));
    }
}

QString OtherUserSanitizers::reachable(const QString& option, const QString& value) const {
    if (option == QStringLiteral("log_path"))
        return reportFolder_ + QLatin1Char('/') + kReportPrefix;
    if (option != QStringLiteral("suppressions"))
        return value;
    // Only the file name is kept: with folder /tmp/t, suppressions=/src/lsan.supp becomes
    // /tmp/t/lsan.supp. A copy already there is reused, and a failed copy marks the test failed
    // but still returns the new path.
    const QString copy = folder_ + QLatin1Char('/') + QFileInfo(value).fileName();
    if (!QFile::exists(copy) && !QFile::copy(value, copy))
        ADD_FAILURE() << "cannot copy the suppressions " << value.toStdString();
    return copy;
}

QProcessEnvironment OtherUserSanitizers::environment() const {
    return environment_;
}

// Reading consumes the reports although the method is const: each file listed is moved or removed,
// so the next call doesn't return it again.
QString OtherUserSanitizers::takeReports() const {
    const QString ownPrefix = ownReportPrefix();
    QString reports;
    const QStringList names =
        QDir(reportFolder_).entryList({kReportPrefix + QStringLiteral(".*")}, QDir::Files);
    for (const QString& name : names) {
        const QString path = reportFolder_ + QLatin1Char('/') + name;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            reports += QString::fromUtf8(file.readAll());
        file.close();
        // reports.<pid> beside this process's own reports.<pid>
        if (ownPrefix.isEmpty() || !QFile::rename(path, ownPrefix + name.mid(kReportPrefix.size())))
            QFile::remove(path);
    }
    return reports;
}
