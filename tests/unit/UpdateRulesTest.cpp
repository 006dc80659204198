#include "updater/engine/UpdateRules.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* installed;
    const char* page;
    TVersionFormat format;
    bool newer;
};

void PrintTo(const VersionCase& versionCase, std::ostream* out) {
    *out << '"' << versionCase.installed << "\" vs \"" << versionCase.page << '"';
}

class VersionComparison : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionComparison, TellsWhetherThePageVersionIsNewer) {
    EXPECT_EQ(IsNewerVersion(QString::fromLatin1(GetParam().installed),
                             QString::fromLatin1(GetParam().page), GetParam().format),
              GetParam().newer);
}

constexpr auto vfStandard = TVersionFormat::vfStandard;
constexpr auto vfString = TVersionFormat::vfString;
constexpr auto vfNumber = TVersionFormat::vfNumber;

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionComparison,
    testing::Values(
        // The third components 8 and 9 decide.
        VersionCase{"1.0.8.0", "1.0.9", vfStandard, true},
        VersionCase{"1.0.8.0", "1.0.8.0", vfStandard, false},
        VersionCase{"1.0.9", "1.0.8.0", vfStandard, false},
        // The comparison ends with the installed version's last component.
        VersionCase{"1.0", "1.0.1", vfStandard, false},
        // The page's last component is compared again with the installed ones that remain.
        VersionCase{"1.0", "1", vfStandard, true}, VersionCase{"1.5", "1", vfStandard, false},
        VersionCase{"", "1.0", vfStandard, true},
        VersionCase{"1.0.8b", "1.0.1", vfStandard, true}, // 8b counts as 0
        VersionCase{"1.0.8", "1.0.8b", vfStandard, false},
        VersionCase{"2.0", "10.0", vfStandard, true},
        // As text: "10.0" sorts before "2.0"; any text after "0.9" is newer.
        VersionCase{"2.0", "10.0", vfString, false}, VersionCase{"0.9", "0.9a", vfString, true},
        VersionCase{"0.9", "1.0.9", vfString, true}, VersionCase{"0.9", "0.9", vfString, false},
        VersionCase{"a", "B", vfString, false}, // ordinal: upper case sorts first
        VersionCase{"1.5", "1.25", vfNumber, false}, VersionCase{"1.25", "1.5", vfNumber, true},
        VersionCase{"1.5", "1.5", vfNumber, false}, VersionCase{"1.5", "2.0.1", vfNumber, false},
        VersionCase{"", "2", vfNumber, false}));

const TTagInfo kTags;

InfoPageFields parse(const QString& page) {
    return ParseInfoPage(pageLines(page.toLatin1()), kTags);
}

TEST(InfoPage, GivesEveryFieldOfThePublishedFormat) {
    const InfoPageFields fields =
        parse(QStringLiteral("<html><head>\r\n"
                             "<META NAME=\"mxProduct\" CONTENT=\"Tampileur\">\r\n"
                             "<META NAME=\"mxVersion\" CONTENT=\"1.0.9\">\n"
                             "<META NAME=\"mxDownload\" CONTENT=\"http://update.example/t.tgz\">\r"
                             "<META NAME=\"mxClientSideName\" CONTENT=\"t.tgz\">\r\n"
                             "<META NAME=\"mxRunParameters\" CONTENT=\"-q\">\r\n"
                             "<META NAME=\"mxAuthor\" CONTENT=\"Astrelin\">\r\n"
                             "<META NAME=\"mxEmail\" CONTENT=\"support@astrelin.example\">\r\n"
                             "<META NAME=\"mxRedirection\" CONTENT=\"\">\r\n"
                             "</head></html>"));
    EXPECT_EQ(fields.ProductName, QStringLiteral("Tampileur"));
    EXPECT_EQ(fields.ProductVersion, QStringLiteral("1.0.9"));
    EXPECT_EQ(fields.UpdateURL, QStringLiteral("http://update.example/t.tgz"));
    EXPECT_EQ(fields.ClientFileName, QStringLiteral("t.tgz"));
    EXPECT_EQ(fields.RunParameters, QStringLiteral("-q"));
    EXPECT_EQ(fields.Author, QStringLiteral("Astrelin"));
    EXPECT_EQ(fields.EMail, QStringLiteral("support@astrelin.example"));
    EXPECT_EQ(fields.RedirectionURL, QString());
}

struct PageCase {
    const char* name;
    QString page;
    QString version;
};

void PrintTo(const PageCase& pageCase, std::ostream* out) {
    *out << pageCase.name;
}

class InfoPageVersion : public testing::TestWithParam<PageCase> {};

TEST_P(InfoPageVersion, IsReadAsThePublishedFormatSays) {
    EXPECT_EQ(parse(GetParam().page).ProductVersion, GetParam().version);
}

const QString kLong254(254, QLatin1Char('9'));
const QString kLong255(255, QLatin1Char('9'));

INSTANTIATE_TEST_SUITE_P(
    Cases, InfoPageVersion,
    testing::Values(
        PageCase{"LowerCaseMarkerIsIgnored", "<meta name=\"mxVersion\" content=\"2.0\">", ""},
        PageCase{"ContentInAnyCase", "<META NAME=\"mxVersion\" cOnTeNt=\"2.0\">", "2.0"},
        PageCase{"FieldNamesAreCaseSensitive", "<META NAME=\"MXVERSION\" CONTENT=\"2.0\">", ""},
        PageCase{"TheLaterLineWins",
                 "<META NAME=\"mxVersion\" CONTENT=\"2.0\">\n"
                 "<META NAME=\"mxVersion\" CONTENT=\"3.0\">",
                 "3.0"},
        PageCase{"AValueOf254Characters", "<META NAME=\"mxVersion\" CONTENT=\"" + kLong254 + "\">",
                 kLong254},
        PageCase{"AValueOf255CharactersIsEmpty",
                 "<META NAME=\"mxVersion\" CONTENT=\"" + kLong255 + "\">", ""},
        PageCase{"NoClosingQuote", "<META NAME=\"mxVersion\" CONTENT=\"2.0>", ""},
        PageCase{"NoContent", "<META NAME=\"mxVersion\">", ""},
        PageCase{"FieldOnTwoLines", "<META NAME=\"mxVersion\"\nCONTENT=\"2.0\">", ""}),
    [](const testing::TestParamInfo<PageCase>& info) { return info.param.name; });

TEST(InfoPage, BytesAreCharactersOneForOne) {
    const QStringList lines = pageLines(QByteArray("caf\xe9\r\n\r\nend"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("café"), QString(), QStringLiteral("end")}));
}

struct SplitCase {
    const char* address;
    const char* host;
    const char* path;
};

void PrintTo(const SplitCase& splitCase, std::ostream* out) {
    *out << '"' << splitCase.address << '"';
}

class AddressSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(AddressSplit, GivesHostAndPath) {
    const SplitAddress split = SplitURL(QString::fromLatin1(GetParam().address));
    EXPECT_EQ(split.host, QString::fromLatin1(GetParam().host));
    EXPECT_EQ(split.path, QString::fromLatin1(GetParam().path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressSplit,
    testing::Values(
        SplitCase{"http://update.example/softupdate/webupdate.htm", "update.example",
                  "/softupdate/webupdate.htm"},
        SplitCase{"HTTP://update.example/a", "update.example", "/a"},
        SplitCase{"/files/t.tgz", "", "/files/t.tgz"},
        SplitCase{"http://update.example", "", "update.example"},
        SplitCase{"http://update.example:8080/a", "update.example:8080", "/a"},
        // A TLS scheme is not recognised: "http://" put in front of it leaves no usable host.
        SplitCase{"http://https://update.example/a", "https:", "//update.example/a"}));

struct UrlCase {
    const char* assigned;
    const char* stored;
};

void PrintTo(const UrlCase& urlCase, std::ostream* out) {
    *out << '"' << urlCase.assigned << '"';
}

class ProductInfoUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(ProductInfoUrl, GetsHttpInFrontWhenItHasNoSuchScheme) {
    TProductInfo info;
    info.setURL(QString::fromLatin1(GetParam().assigned));
    EXPECT_EQ(info.URL(), QString::fromLatin1(GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProductInfoUrl,
    testing::Values(UrlCase{"update.example/w.htm", "http://update.example/w.htm"},
                    UrlCase{"http://update.example/w.htm", "http://update.example/w.htm"},
                    UrlCase{"HTTP://update.example/w.htm", "HTTP://update.example/w.htm"},
                    UrlCase{"https://update.example/w.htm", "http://https://update.example/w.htm"},
                    UrlCase{"", "http://"}));

TEST(ProductInfoUrl, IsHttpAloneByDefault) {
    EXPECT_EQ(TProductInfo().URL(), QStringLiteral("http://"));
}

struct FileNameCase {
    const char* name;
    const char* fileName;
    bool plain;
};

class PlainFileName : public testing::TestWithParam<FileNameCase> {};

TEST_P(PlainFileName, NamesAFileOfItsOwnInTheTargetFolder) {
    EXPECT_EQ(isPlainFileName(QString::fromUtf8(GetParam().fileName)), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlainFileName,
    testing::Values(FileNameCase{"Package", "tampileur-update.deb", true},
                    FileNameCase{"Installer", "tampileur-update.msi", true},
                    FileNameCase{"NonAscii", "mise-à-jour.msi", true},
                    // Elsewhere than the target folder.
                    FileNameCase{"Parent", "../tampileur-update.msi", false},
                    FileNameCase{"Backslash", "..\\tampileur-update.msi", false},
                    FileNameCase{"Hidden", ".profile", false},
                    // The programs' folder's own, on each system, whatever the letter case.
                    FileNameCase{"LinuxValidator", "tampileur", false},
                    FileNameCase{"WindowsValidator", "Tampileur.EXE", false},
                    FileNameCase{"WindowsScript", "update.bat", false},
                    // A stream of another file on Windows: "tampileur.exe" itself.
                    FileNameCase{"Stream", "tampileur.exe:update", false},
                    // Windows drops the last dots and blanks: "update.bat" again.
                    FileNameCase{"TrailingDot", "update.bat.", false},
                    FileNameCase{"TrailingBlank", "tampileur-update.msi ", false},
                    // A device in every folder.
                    FileNameCase{"Device", "NUL", false},
                    FileNameCase{"DeviceWithExtension", "com1.msi", false},
                    FileNameCase{"NotADevice", "console.msi", true},
                    FileNameCase{"Wildcard", "tampileur*.msi", false},
                    // update.bat gets the file's path through cmd, which would run what
                    // follows "&", expand "%...%" and split the path at "," ";" "=".
                    FileNameCase{"CommandSeparator", "tampileur&calc.msi", false},
                    FileNameCase{"Variable", "tampileur%TEMP%.msi", false},
                    FileNameCase{"Escape", "tampileur^.msi", false},
                    FileNameCase{"ArgumentSeparator", "tampileur,1.msi", false},
                    FileNameCase{"Blanks", "tampileur 1.0.9.0 (x64).msi", true},
                    FileNameCase{"ControlCharacter", "tampileur\tupdate.msi", false}),
    [](const testing::TestParamInfo<FileNameCase>& info) { return info.param.name; });

} // namespace
