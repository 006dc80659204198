#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The rules of the update check that need no network: how versions compare, how the update
// server's information page is read, how its addresses are split.
// The names the engine's design gives (TProductInfo, TTagInfo, IsNewerVersion, ParseInfoPage,
// SplitURL and the page's fields) keep their spelling; the helpers added here are in the house
// style.

// How the installed version and the page's version are compared.
enum class TVersionFormat { vfStandard, vfString, vfNumber };

// What is installed and where its information page is.
class TProductInfo {
public:
    // The information page's address. An assigned value whose first seven characters are not
    // "http://" (in any letter case) is stored with "http://" in front, so the default is
    // "http://" alone.
    QString URL() const { return url_; }
    void setURL(const QString& value);

    // The installed version.
    QString Version = QStringLiteral("1.0");
    TVersionFormat VersionFormat = TVersionFormat::vfStandard;

private:
    QString url_ = QStringLiteral("http://");
};

// The names of the META fields looked for on the information page; the defaults are the names
// the update server publishes.
struct TTagInfo {
    QString Author = QStringLiteral("mxAuthor");
    QString Email = QStringLiteral("mxEmail");
    QString ClientFileName = QStringLiteral("mxClientSideName");
    QString Download = QStringLiteral("mxDownload");
    QString ProductName = QStringLiteral("mxProduct");
    QString Redirection = QStringLiteral("mxRedirection");
    QString RunParameters = QStringLiteral("mxRunParameters");
    QString Version = QStringLiteral("mxVersion");
};

// The values an information page gives, empty for a field it does not give.
struct InfoPageFields {
    QString ProductName;
    QString ProductVersion;
    QString UpdateURL;
    QString ClientFileName;
    QString RedirectionURL;
    QString Author;
    QString EMail;
    QString RunParameters;
};

// True when `page` is a newer version than `installed`.
//  - vfStandard: dot-separated components compared as integers from the left (a component that
//    is not an integer counts as 0); the comparison ends when the installed version has no
//    further component, and once the page's version runs out its last component is compared
//    again with each remaining installed one.
//  - vfString: the page's text sorts after the installed one (ordinal, case-sensitive).
//  - vfNumber: both read as decimal numbers ("." separator), the page's is greater; a text
//    that is not a number gives false.
bool IsNewerVersion(const QString& installed, const QString& page, TVersionFormat format);

// The page's bytes as text, one character per byte, split into lines at CR LF, CR or LF.
QStringList pageLines(const QByteArray& bytes);

// Reads the fields from the page's lines. A line counts when it holds "META NAME" (capitals,
// one space): the field name starts 11 characters further (after `META NAME="`) and its value
// starts 9 characters after "CONTENT=" (found in any letter case), each running up to the next
// double quote within 255 characters, else empty. A later line for a field wins.
InfoPageFields ParseInfoPage(const QStringList& lines, const TTagInfo& tags);

// Host and path of an address. When the lower-cased address contains "http://", its first
// seven characters are dropped; the host is what comes before the first "/" (empty without
// one) and the path the rest from that "/" (the whole text without one). A port stays part of
// the host.
struct SplitAddress {
    QString host;
    QString path;
};
SplitAddress SplitURL(const QString& address);

// Whether a host taken from an address is a plain host name or IPv4 address (letters, digits,
// "-", "." and "_"), so that nothing in it can change the request sent.
bool isPlainHost(const QString& host);

// Whether the page's "mxClientSideName" names a file inside the target folder and nothing
// else, and none of the installation's own: not empty, no path separator ("/" or "\"), not
// starting with "." (hidden files, "." and ".."), not one of the programs' folder's names
// ("tampileur", "updater", "update.sh", "version.txt", "assets", and on Windows the programs'
// ".exe" and "update.bat") in any letter case, and nothing Windows reads otherwise (":" of a
// file's stream, "*?\"<>|", a control character, a last "." or blank, a device name such as
// "NUL" or "COM1", with or without an extension), nor cmd, through which update.bat gets the
// file's path ("&%!^,;=").
bool isPlainFileName(const QString& name);

// The trusted comment an update file's signature must carry for the page that led to it:
// "product=<mxProduct> version=<mxVersion> file=<mxClientSideName>".
QString updateTrustedComment(const InfoPageFields& fields);
