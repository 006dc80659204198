#include "common/SettingsText.h"

#include <QStringDecoder>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray withoutBlanksAround(QByteArray text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Strict UTF-8: an invalid sequence is an error rather than a replacement character.
bool decodeUtf8(const QByteArray& bytes, QString& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isQuoted(const QString& value) {
    return value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
           value.endsWith(QLatin1Char('"'));
}

[[noreturn]] void failAtLine(int lineNumber, const QString& problem) {
    throw SettingsTextError(QStringLiteral("ligne %1 : %2").arg(lineNumber).arg(problem));
}

} // namespace

SettingsTextError::SettingsTextError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

QMap<QString, QString> parseSettingsText(const QByteArray& text) {
    QMap<QString, QString> values;
    bool inReadSection = true;
    int lineNumber = 0;
    for (const QByteArray& rawLine : text.split('\n')) {
        ++lineNumber;
        QByteArray line = rawLine;
        if (line.endsWith('\r'))
            line.chop(1);
        line = withoutBlanksAround(line);
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                failAtLine(lineNumber, QStringLiteral("une section s'écrit « [Nom] »"));
            inReadSection = line == "[General]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            failAtLine(lineNumber,
                       QStringLiteral("écrivez un réglage sous la forme « Clé=valeur »"));
        if (!inReadSection)
            continue;
        QString key;
        QString value;
        if (!decodeUtf8(withoutBlanksAround(line.left(equals)), key))
            failAtLine(lineNumber, QStringLiteral("la clé n'est pas du texte UTF-8"));
        if (!decodeUtf8(withoutBlanksAround(line.mid(equals + 1)), value))
            throw SettingsTextError(
                QStringLiteral("le réglage « %1 » n'est pas du texte UTF-8 : enregistrez le "
                               "fichier en UTF-8")
                    .arg(key));
        if (isQuoted(value))
            throw SettingsTextError(
                QStringLiteral("le réglage « %1 » est écrit entre guillemets : écrivez la valeur "
                               "telle quelle, sans guillemets ni échappement")
                    .arg(key));
        if (values.contains(key))
            throw SettingsTextError(
                QStringLiteral("le réglage « %1 » est donné deux fois : gardez-en une seule ligne")
                    .arg(key));
        values.insert(key, value);
    }
    return values;
}
