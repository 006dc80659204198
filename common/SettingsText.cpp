/*
 * Reads "Key=value" text into a map and edits such text line by line. Parsing works on bytes and
 * decodes only the keys and values it keeps, throwing at the first line it refuses. Editing parses
 * the text first, checks the new values, replaces the lines of known keys and appends the rest, so
 * it relies on the parser's guarantee that a key occurs once. Both must agree on which sections
 * are read, or an edited value would not be read back.
 */
#include "common/SettingsText.h"

#include <QStringDecoder>

namespace {

// A carriage return is not a blank, so callers take it off before trimming.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// For text made only of blanks, `begin` reaches `end` and the result is empty.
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
    // Stateless makes a sequence cut off at the end of the bytes an error too, instead of keeping
    // it for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isQuoted(const QString& value) {
    // The length test keeps a lone double quote, which is both start and end, an ordinary value.
    return value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
           value.endsWith(QLatin1Char('"'));
}

bool hasBlankAtAnEnd(const QString& text) {
    // toLatin1() gives 0 for characters outside Latin-1, so these never pass for a blank.
    return !text.isEmpty() && (isBlank(text.front().toLatin1()) || isBlank(text.back().toLatin1()));
}

bool hasLineEnd(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Refuses what parseSettingsText() would reject or read differently: a key "A=B" would come back
// as key "A", and one starting with "#" would be a comment. An empty value is allowed and written
// as "Key=".
void checkWritable(const QString& key, const QString& value) {
    if (key.isEmpty() || key.contains(QLatin1Char('=')) || hasLineEnd(key) ||
        hasBlankAtAnEnd(key) || key.startsWith(QLatin1Char('#')) ||
        key.startsWith(QLatin1Char(';')) || key.startsWith(QLatin1Char('[')))
        throw SettingsTextError(
            QStringLiteral("« %1 » ne peut pas être le nom d'un réglage").arg(key));
    if (hasLineEnd(value) || hasBlankAtAnEnd(value) || isQuoted(value))
        throw SettingsTextError(
            QStringLiteral("la valeur donnée au réglage « %1 » ne peut pas être écrite telle "
                           "quelle : ni fin de ligne, ni blanc au début ou à la fin, ni "
                           "guillemets autour")
                .arg(key));
}

// The key of a "Key=value" line, or an empty text for any other line.
QString keyOfLine(const QByteArray& line) {
    const QByteArray text = withoutBlanksAround(line);
    if (text.startsWith('#') || text.startsWith(';') || text.startsWith('['))
        return {};
    const qsizetype equals = text.indexOf('=');
    // The lenient decoding is harmless here: settingsTextWith() has already parsed the text, which
    // refuses invalid keys in the sections it edits.
    return equals <= 0 ? QString() : QString::fromUtf8(withoutBlanksAround(text.left(equals)));
}

[[noreturn]] void failAtLine(int lineNumber, const QString& problem) {
    throw SettingsTextError(QStringLiteral("ligne %1 : %2").arg(lineNumber).arg(problem));
}

} // namespace

// The message is stored as UTF-8, so what() has to be read back with QString::fromUtf8().
SettingsTextError::SettingsTextError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

QMap<QString, QString> parseSettingsText(const QByteArray& text) {
    QMap<QString, QString> values;
    bool inReadSection = true;
    int lineNumber = 0;
    for (const QByteArray& rawLine : text.split('\n')) {
        ++lineNumber;
        QByteArray line = rawLine;
        // Done before trimming: in "A=1 \r" the blank is at the end only once the carriage return
        // is gone.
        if (line.endsWith('\r'))
            line.chop(1);
        line = withoutBlanksAround(line);
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                failAtLine(lineNumber, QStringLiteral("une section s'écrit « [Nom] »"));
            // Compared exactly, so "[general]" or "[ General ]" starts a section that is skipped.
            inReadSection = line == "[General]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Tested before the section is looked at, so a malformed line is refused even in a skipped
        // section. Index 0 means an empty key, as in "=x".
        if (equals <= 0)
            failAtLine(lineNumber,
                       QStringLiteral("écrivez un réglage sous la forme « Clé=valeur »"));
        if (!inReadSection)
            continue;
        QString key;
        QString value;
        // The key is decoded first so that the errors about its value can name it.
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
        // Keys before any section and in "[General]" share one map, so one given in both places is
        // a duplicate.
        if (values.contains(key))
            throw SettingsTextError(
                QStringLiteral("le réglage « %1 » est donné deux fois : gardez-en une seule ligne")
                    .arg(key));
        values.insert(key, value);
    }
    return values;
}

QByteArray settingsTextWith(const QByteArray& text, const QMap<QString, QString>& values) {
    // Called only for its exceptions: text that cannot be read is refused before any editing.
    parseSettingsText(text);
    for (auto value = values.constBegin(); value != values.constEnd(); ++value)
        checkWritable(value.key(), value.value());

    const QByteArray lineEnd = text.contains("\r\n") ? QByteArrayLiteral("\r\n") : "\n";
    QMap<QString, QString> toAdd = values;
    // Pieces of a CR LF text keep their "\r", which the loop sets aside for comparing and puts
    // back on replaced lines.
    QList<QByteArray> lines = text.split('\n');
    // The text's last line end leaves an empty last piece: lines are added before it.
    const bool endsWithLineEnd = text.isEmpty() || text.endsWith('\n');
    if (endsWithLineEnd)
        lines.removeLast();
    bool inReadSection = true;
    for (QByteArray& line : lines) {
        const bool crLf = line.endsWith('\r');
        const QByteArray bare = withoutBlanksAround(crLf ? line.chopped(1) : line);
        if (bare.startsWith('[')) {
            inReadSection = bare == "[General]";
            continue;
        }
        const QString key = keyOfLine(bare);
        if (!inReadSection || key.isEmpty() || !toAdd.contains(key))
            continue;
        // take() removes the key from `toAdd`, so what is left after the loop has no line yet.
        // "Name = old" set to "new" becomes "Name=new".
        line = (key + QLatin1Char('=') + toAdd.take(key)).toUtf8() + (crLf ? "\r" : "");
    }
    // After "[Other]", appended keys would belong to that section and be skipped on reading. A
    // second "[General]" is fine, since the parser handles each header on its own.
    if (!toAdd.isEmpty() && !inReadSection)
        lines.append(QByteArrayLiteral("[General]"));
    for (auto value = toAdd.constBegin(); value != toAdd.constEnd(); ++value)
        lines.append((value.key() + QLatin1Char('=') + value.value()).toUtf8());

    QByteArray result;
    for (const QByteArray& line : lines)
        result += line + (line.endsWith('\r') ? QByteArrayLiteral("\n") : lineEnd);
    return result;
}
