/*
 * Drives Debian's package tools as child processes and turns their exit codes and output into
 * answers, sentences or an InstallError. Each method blocks until its tool ends, and nothing is
 * remembered between calls, so every answer reflects the system at that moment. Queries capture
 * the tool's output to parse it, while commands that change the system forward theirs to the
 * installer's own output and are judged by exit code alone.
 */
#include "updater/installer/DebianPackages.h"

#include "updater/installer/InstallError.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// dpkg finishing what an interrupted installation left may run maintainer scripts; one that
// hangs must not keep every later update waiting.
constexpr int kRecoveryMilliseconds = 15 * 60 * 1000;

// exitCode stays -1 when a signal ended the tool, so a test against 0 counts that as a failure
// too. Both byte arrays stay empty for a forwarded run.
struct ToolRun {
    int exitCode = -1;
    bool timedOut = false;
    QByteArray output;
    QByteArray errors;
};

// Starts empty, so nothing is inherited from the installer. The C.UTF-8 locale keeps messages
// untranslated and decodable as UTF-8, and noninteractive stops debconf from asking questions.
QProcessEnvironment toolEnvironment() {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return environment;
}

// Runs the tool to its end (installations take the time they take), or until `timeoutMs`
// when one is given, when it is killed. With `forwarded`, its output goes to the installer's
// own instead of being kept.
ToolRun run(const QString& program, const QStringList& arguments, bool forwarded = false,
            int timeoutMs = -1) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(toolEnvironment());
    process.setWorkingDirectory(QStringLiteral("/"));
    // A tool that still asks something reads end of file instead of waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    if (forwarded)
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        throw InstallError(
            QStringLiteral("%1 ne peut pas être lancé (%2).").arg(program, process.errorString()));
    ToolRun result;
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        process.kill();
        // The killed process must be collected before its exit status is read below; it counts as
        // a crash, which leaves exitCode at -1.
        process.waitForFinished(-1);
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    if (!forwarded) {
        result.output = process.readAllStandardOutput();
        result.errors = process.readAllStandardError();
    }
    return result;
}

// The tool's last line of errors, for a reason that says what went wrong.
QString lastLine(const QByteArray& errors) {
    // Trimming first keeps a final newline from yielding an empty last line: "a\nb\n" gives "b".
    const QList<QByteArray> lines = errors.trimmed().split('\n');
    return QString::fromUtf8(lines.isEmpty() ? QByteArray() : lines.last().trimmed());
}

} // namespace

QString DebianPackages::field(const QString& packageFile, const QString& name) const {
    const ToolRun result =
        run(QStringLiteral("/usr/bin/dpkg-deb"), {QStringLiteral("--field"), packageFile, name});
    if (result.exitCode != 0)
        throw InstallError(QStringLiteral("Le fichier n'est pas un paquet lisible (dpkg-deb : %1).")
                               .arg(lastLine(result.errors)));
    return QString::fromUtf8(result.output.trimmed());
}

QString DebianPackages::installedVersion(const QString& package) const {
    const ToolRun result =
        run(QStringLiteral("/usr/bin/dpkg-query"),
            {QStringLiteral("--show"),
             QStringLiteral("--showformat=${db:Status-Status} ${Version}"), package});
    // "installed 1.2-3" gives the version 1.2-3; a removed package whose configuration remains
    // gives "config-files 1.2-3" and so counts as not installed.
    const QStringList words = QString::fromUtf8(result.output).split(QLatin1Char(' '));
    if (result.exitCode != 0 || words.size() != 2 || words[0] != QLatin1String("installed"))
        return {};
    return words[1];
}

bool DebianPackages::isLater(const QString& candidate, const QString& than) const {
    // dpkg's own ordering applies, not text order: 1.10 is later than 1.9, and 1.0~rc1 comes
    // before 1.0. Equal versions exit with 1, so they are not later.
    const ToolRun result =
        run(QStringLiteral("/usr/bin/dpkg"),
            {QStringLiteral("--compare-versions"), candidate, QStringLiteral("gt"), than});
    if (result.exitCode == 0)
        return true;
    if (result.exitCode == 1)
        return false;
    throw InstallError(QStringLiteral("Les versions « %1 » et « %2 » ne peuvent pas être "
                                      "comparées (dpkg : %3).")
                           .arg(candidate, than, lastLine(result.errors)));
}

void DebianPackages::install(const QString& packageFile) const {
    // --no-remove makes apt-get fail rather than remove a package, and the two dpkg options settle
    // configuration file conflicts without a prompt, keeping the installed file where there is no
    // default. The path should be absolute, since the tool runs in "/". No time limit is given, as
    // killing apt-get midway could leave packages half configured.
    const ToolRun result =
        run(QStringLiteral("/usr/bin/apt-get"),
            {QStringLiteral("install"), QStringLiteral("--yes"), QStringLiteral("--no-remove"),
             QStringLiteral("--no-install-recommends"), QStringLiteral("-o"),
             QStringLiteral("Dpkg::Options::=--force-confdef"), QStringLiteral("-o"),
             QStringLiteral("Dpkg::Options::=--force-confold"), packageFile},
            true);
    if (result.exitCode != 0)
        throw InstallError(QStringLiteral("apt-get n'a pas pu installer le paquet (code de sortie "
                                          "%1, voir le journal du service).")
                               .arg(result.exitCode));
}

// Empty when there was nothing to finish; otherwise a sentence for success and failure alike, so
// having a value does not mean the repair worked.
std::optional<QString> DebianPackages::finishInterrupted() const {
    const ToolRun audit = run(QStringLiteral("/usr/bin/dpkg"), {QStringLiteral("--audit")});
    if (audit.exitCode == 0 && audit.output.trimmed().isEmpty())
        return std::nullopt;
    const ToolRun repair =
        run(QStringLiteral("/usr/bin/dpkg"), {QStringLiteral("--configure"), QStringLiteral("-a")},
            true, kRecoveryMilliseconds);
    // Tested before the exit code, because a killed run also has -1 there and would be reported as
    // an ordinary failure.
    if (repair.timedOut)
        return QStringLiteral("Une installation interrompue n'a pas pu être terminée : "
                              "« dpkg --configure -a » a été arrêté après %1 minutes.")
            .arg(kRecoveryMilliseconds / 60000);
    if (repair.exitCode != 0)
        return QStringLiteral("Une installation interrompue n'a pas pu être terminée : "
                              "« dpkg --configure -a » a échoué (code de sortie %1, voir le "
                              "journal du service).")
            .arg(repair.exitCode);
    return QStringLiteral("Une installation interrompue a été terminée (dpkg --configure -a).");
}
