#include "updater/engine/UpdateRules.h"

#include <QRegularExpression>

namespace {

// An integer component of a version, 0 when it is not one (also when empty or out of range).
int componentValue(const QString& text) {
    bool isNumber = false;
    const int value = text.toInt(&isNumber, 10);
    return isNumber ? value : 0;
}

bool isNewerStandardVersion(QString installed, QString page) {
    for (;;) {
        const qsizetype installedDot = installed.indexOf(QLatin1Char('.'));
        const qsizetype pageDot = page.indexOf(QLatin1Char('.'));
        const int installedValue =
            componentValue(installedDot < 0 ? installed : installed.left(installedDot));
        const int pageValue = componentValue(pageDot < 0 ? page : page.left(pageDot));
        if (pageValue > installedValue)
            return true;
        if (pageValue < installedValue || installedDot < 0)
            return false;
        installed.remove(0, installedDot + 1);
        if (pageDot >= 0)
            page.remove(0, pageDot + 1);
    }
}

bool isNewerNumber(const QString& installed, const QString& page) {
    bool installedIsNumber = false;
    bool pageIsNumber = false;
    const double installedValue = installed.trimmed().toDouble(&installedIsNumber);
    const double pageValue = page.trimmed().toDouble(&pageIsNumber);
    return installedIsNumber && pageIsNumber && pageValue > installedValue;
}

// The text from `start` up to the next double quote within 255 characters; empty when there
// is none there.
QString quotedText(const QString& line, qsizetype start) {
    constexpr qsizetype kWindow = 255;
    const QString window = line.mid(start, kWindow);
    const qsizetype quote = window.indexOf(QLatin1Char('"'));
    return quote < 0 ? QString() : window.left(quote);
}

} // namespace

void TProductInfo::setURL(const QString& value) {
    const bool hasScheme =
        value.left(7).compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0;
    url_ = hasScheme ? value : QStringLiteral("http://") + value;
}

bool IsNewerVersion(const QString& installed, const QString& page, TVersionFormat format) {
    switch (format) {
    case TVersionFormat::vfStandard:
        return isNewerStandardVersion(installed, page);
    case TVersionFormat::vfString:
        return QString::compare(page, installed, Qt::CaseSensitive) > 0;
    case TVersionFormat::vfNumber:
        return isNewerNumber(installed, page);
    }
    return false;
}

QStringList pageLines(const QByteArray& bytes) {
    const QString text = QString::fromLatin1(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (character != QLatin1Char('\r') && character != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, index - start));
        if (character == QLatin1Char('\r') && index + 1 < text.size() &&
            text.at(index + 1) == QLatin1Char('\n'))
            ++index;
        start = index + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

InfoPageFields ParseInfoPage(const QStringList& lines, const TTagInfo& tags) {
    InfoPageFields fields;
    const std::pair<const QString*, QString*> targets[] = {
        {&tags.Author, &fields.Author},
        {&tags.Email, &fields.EMail},
        {&tags.ClientFileName, &fields.ClientFileName},
        {&tags.Download, &fields.UpdateURL},
        {&tags.ProductName, &fields.ProductName},
        {&tags.Redirection, &fields.RedirectionURL},
        {&tags.RunParameters, &fields.RunParameters},
        {&tags.Version, &fields.ProductVersion},
    };
    for (const QString& line : lines) {
        const qsizetype marker = line.indexOf(QLatin1String("META NAME"), 0, Qt::CaseSensitive);
        if (marker < 0)
            continue;
        const QString name = quotedText(line, marker + 11);
        for (const auto& [tag, field] : targets) {
            if (name != *tag)
                continue;
            const qsizetype content =
                line.indexOf(QLatin1String("CONTENT="), 0, Qt::CaseInsensitive);
            *field = content < 0 ? QString() : quotedText(line, content + 9);
        }
    }
    return fields;
}

SplitAddress SplitURL(const QString& address) {
    QString rest = address;
    if (rest.toLower().contains(QLatin1String("http://")))
        rest.remove(0, 7);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), rest};
    return {rest.left(slash), rest.mid(slash)};
}

bool isPlainHost(const QString& host) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return plain.match(host).hasMatch();
}

bool isPlainFileName(const QString& name) {
    static const QStringList installationNames{QStringLiteral("tampileur"),
                                               QStringLiteral("updater"),
                                               QStringLiteral("update.sh"),
                                               QStringLiteral("version.txt"),
                                               QStringLiteral("assets"),
                                               QStringLiteral("tampileur.exe"),
                                               QStringLiteral("updater.exe"),
                                               QStringLiteral("update.bat"),
                                               QStringLiteral("tampileur-store.exe"),
                                               QStringLiteral("tampileur-configure.exe")};
    // Windows gives these names a meaning of their own: a device whatever the folder, a
    // stream of another file after ":", a pattern, or the same name without its last dots
    // and blanks; and cmd, which passes the file's path to update.bat, commands ("&" "|" "<"
    // ">"), variables ("%" "!"), escapes ("^") and separators ("," ";" "=").
    static const QRegularExpression windowsMeaning(
        QStringLiteral(
            "[:*?\"<>|&%!^,;=\\x00-\\x1f]|[. ]$|^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !installationNames.contains(name, Qt::CaseInsensitive) &&
           !windowsMeaning.match(name).hasMatch();
}

QString updateTrustedComment(const InfoPageFields& fields) {
    return QStringLiteral("product=%1 version=%2 file=%3")
        .arg(fields.ProductName, fields.ProductVersion, fields.ClientFileName);
}
