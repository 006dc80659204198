#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <stdexcept>

// The installation settings file's text. The format is deliberately plain, so that a value comes
// back exactly as the installer wrote it:
//
//   # a comment            ; also a comment
//   [General]
//   PublisherName=Astrelin, SAS
//   UpdatePassword=p;ss#word
//
// - The text is UTF-8; lines end with LF or CR LF; blanks (spaces, tabs) at either end of a line
//   are ignored.
// - An empty line, or one whose first character is "#" or ";", is a comment. Comments stand on
//   lines of their own: "#" and ";" inside a value belong to the value.
// - "[Name]" starts a section. Keys are read before any section and in "[General]"; other
//   sections are skipped.
// - "Key=Value": the key is the text before the first "=", the value everything after it, both
//   without the blanks around them. Nothing in a value is special: commas, semicolons, "#",
//   "=", quotes, backslashes and blanks inside it are kept as they are.
//
// A line that is none of these, a key given twice, a value that is not UTF-8 and a value written
// between double quotes (the quoting of other INI writers, which this format does not undo) are
// refused with SettingsTextError, whose French message names the line or the key and says how to
// write it.

class SettingsTextError : public std::runtime_error {
public:
    explicit SettingsTextError(const QString& message);
};

// Keys and their values, in the file's letter case. Throws SettingsTextError.
QMap<QString, QString> parseSettingsText(const QByteArray& text);

// The text with each of `values` set: a key the text gives (before any section or in
// "[General]") keeps its line, with the new value; the others are added at the end, in
// "[General]" when the text ends in another section. Everything else (comments, other keys,
// other sections, line ends) stays as it was. Throws SettingsTextError when the text cannot be
// read, or when a key or value could not be read back as given (an empty key, a key with "=",
// a line end, blanks at either end, a value between double quotes).
QByteArray settingsTextWith(const QByteArray& text, const QMap<QString, QString>& values);
