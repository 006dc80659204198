#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

// What the installer prints goes to the service's journal, one line per thing it says. Names in
// the download folder are chosen by the counter's users and messages may quote an update's
// signed comment or a tool's output, so nothing in a line may break it in two or pass for
// another line: names are made printable where they are put into a message, and say() escapes
// whatever control characters are left.

// Whether the character may not stand as it is in a printed line: a control character (line
// breaks, escape sequences, C1 controls) or a line or paragraph separator.
bool isLineBreaking(QChar character);

// A name taken as bytes, with each control character (line breaks, escape sequences, C1
// controls) and each line or paragraph separator written as an escape ("\x0a", "\u2028"), and
// "\" as "\\"; when the bytes are not UTF-8, every byte outside printable ASCII is "\xNN".
QString printable(const QByteArray& bytes);
// The same for a name the system gives as text (Windows).
QString printable(const QString& name);

// Prints the line on the installer's output, its control characters and separators escaped (its
// backslashes are left as they are: names in it went through printable() already).
void say(const QString& line);

// Where say() prints from now on: the standard output until then (a service, which has none,
// gives its log file).
void sayTo(std::FILE* output);
