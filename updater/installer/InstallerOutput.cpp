/*
 * Turns names and messages into single printable lines and writes them to one shared stream,
 * standard output until sayTo() changes it. Both printable() forms and say() rest on
 * isLineBreaking() for text; only bytes that are not valid UTF-8 are escaped one by one.
 */
#include "updater/installer/InstallerOutput.h"

#include <QStringDecoder>
#include <cstdio>

namespace {

std::FILE* output = stdout;

QString escaped(uint code) {
    return code <= 0xff ? QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'))
                        : QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
}

// Control characters and separators as escapes; a backslash too, when `backslash` is set.
QString escapedText(const QString& text, bool backslash) {
    QString result;
    result.reserve(text.size());
    for (const QChar character : text) {
        // Doubling the backslash keeps a name that spells out "\x0a" apart from one holding a real
        // line feed.
        if (backslash && character == QLatin1Char('\\'))
            result += QStringLiteral("\\\\");
        else if (isLineBreaking(character))
            result += escaped(character.unicode());
        else
            result += character;
    }
    return result;
}

} // namespace

bool isLineBreaking(QChar character) {
    const QChar::Category category = character.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

QString printable(const QByteArray& bytes) {
    // Stateless makes a sequence cut short at the end of the bytes an error instead of a state
    // kept for the next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (!decoder.hasError())
        return escapedText(text, true);
    QString result;
    for (const char byte : bytes) {
        // char may be signed; the cast makes byte 0xe9 233, written "\xe9", not a negative number.
        const auto code = static_cast<unsigned char>(byte);
        if (code == '\\')
            result += QStringLiteral("\\\\");
        else if (code >= 0x20 && code < 0x7f)
            result += QLatin1Char(byte);
        else
            result += escaped(code);
    }
    return result;
}

QString printable(const QString& name) {
    return escapedText(name, true);
}

void say(const QString& line) {
    // Names in the line were made printable already; their escapes stay as they are.
    std::fputs((escapedText(line, false) + QLatin1Char('\n')).toUtf8().constData(), output);
    std::fflush(output);
}

void sayTo(std::FILE* destination) {
    // The stream is not owned here: it must stay open for as long as say() may be called.
    output = destination;
}
