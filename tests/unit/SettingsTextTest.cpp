#include "common/SettingsText.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

using Values = QMap<QString, QString>;

struct ReadCase {
    const char* name;
    QByteArray text;
    Values expected;
};

class SettingsTextReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(SettingsTextReadTest, GivesValuesAsWritten) {
    EXPECT_EQ(parseSettingsText(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsTextReadTest,
    testing::Values(
        ReadCase{"Comma", "PublisherName=Astrelin, SAS\n", {{"PublisherName", "Astrelin, SAS"}}},
        ReadCase{
            "SemicolonAndHash", "UpdatePassword=p;ss#word\n", {{"UpdatePassword", "p;ss#word"}}},
        ReadCase{
            "EqualsQuotesAndBackslashInside", "K=a=b \"c\" \\n d\n", {{"K", "a=b \"c\" \\n d"}}},
        ReadCase{"NonAscii",
                 "PublisherName=Société Générale — Nîmes\n",
                 {{"PublisherName", QStringLiteral("Société Générale — Nîmes")}}},
        ReadCase{"BlanksAroundKeyAndValueDropped", "  \tKey \t=  a  b \t\r\n", {{"Key", "a  b"}}},
        ReadCase{"EmptyValue", "Key=\n", {{"Key", ""}}},
        ReadCase{"CommentsAndBlankLines", "# x=1\n; y=2\n\n   \nz=3", {{"z", "3"}}},
        ReadCase{"GeneralSectionAndOthers",
                 "a=1\n[General]\nb=2\n[Other]\nc=3\n[General]\nd=4\n",
                 {{"a", "1"}, {"b", "2"}, {"d", "4"}}},
        ReadCase{"CrLfLineEnds", "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
        ReadCase{"KeyCaseKept", "servicerooturl=x\n", {{"servicerooturl", "x"}}},
        ReadCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

struct RefusalCase {
    const char* name;
    QByteArray text;
    const char* messagePart; // what the message must name
};

class SettingsTextRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(SettingsTextRefusalTest, NamesTheProblem) {
    try {
        parseSettingsText(GetParam().text);
        FAIL() << "accepted";
    } catch (const SettingsTextError& error) {
        EXPECT_NE(
            QString::fromUtf8(error.what()).indexOf(QString::fromUtf8(GetParam().messagePart)), -1)
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsTextRefusalTest,
    testing::Values(RefusalCase{"LineWithoutEquals", "a=1\nnonsense\n", "ligne 2"},
                    RefusalCase{"EmptyKey", "=value\n", "ligne 1"},
                    RefusalCase{"UnclosedSection", "[General\n", "ligne 1"},
                    RefusalCase{"KeyTwice", "StorePassword=a\nStorePassword=b\n", "StorePassword"},
                    RefusalCase{"QuotedValue", "PublisherName=\"Astrelin, SAS\"\n",
                                "PublisherName"},
                    RefusalCase{"NotUtf8", "PublisherName=Soci\xe9t\xe9\n", "PublisherName"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

struct WriteCase {
    const char* name;
    QByteArray text;
    Values values;
    QByteArray expected;
};

class SettingsTextWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(SettingsTextWriteTest, SetsTheValuesAndKeepsTheRest) {
    const QByteArray written = settingsTextWith(GetParam().text, GetParam().values);
    EXPECT_EQ(written, GetParam().expected);
    // What is written reads back as given.
    const Values read = parseSettingsText(written);
    for (auto value = GetParam().values.constBegin(); value != GetParam().values.constEnd();
         ++value)
        EXPECT_EQ(read.value(value.key()), value.value()) << qPrintable(value.key());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsTextWriteTest,
    testing::Values(
        // A machine installed for the first time has no file yet.
        WriteCase{"NoFileYet", "", {{"A", "1"}}, "A=1\n"},
        // The key keeps its place; comments and other keys stay.
        WriteCase{"ReplacedInPlace", "# c\nA=1\nB=2\n", {{"A", "9"}}, "# c\nA=9\nB=2\n"},
        WriteCase{"ReplacedInGeneral", "[General]\n A = 1 \n", {{"A", "9"}}, "[General]\nA=9\n"},
        // A key of another section is not the one read: the value goes where it is read.
        WriteCase{"AddedAfterAnotherSection",
                  "[Other]\nA=1\n",
                  {{"A", "9"}},
                  "[Other]\nA=1\n[General]\nA=9\n"},
        WriteCase{"CrLfKept", "A=1\r\nB=2\r\n", {{"A", "9"}, {"C", "3"}}, "A=9\r\nB=2\r\nC=3\r\n"},
        WriteCase{"LastLineWithoutEnd", "A=1", {{"B", "2"}}, "A=1\nB=2\n"},
        // Values are written as they are, whatever they hold inside.
        WriteCase{"ValueAsIs",
                  "",
                  {{"PublisherName", "Astrelin, SAS; #1 \"x\" a=b"}},
                  "PublisherName=Astrelin, SAS; #1 \"x\" a=b\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

struct WriteRefusalCase {
    const char* name;
    QByteArray text;
    Values values;
};

class SettingsTextWriteRefusalTest : public testing::TestWithParam<WriteRefusalCase> {};

TEST_P(SettingsTextWriteRefusalTest, RefusesWhatWouldNotReadBack) {
    EXPECT_THROW(settingsTextWith(GetParam().text, GetParam().values), SettingsTextError);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsTextWriteRefusalTest,
    testing::Values(
        // A file that cannot be read is not rewritten on a guess.
        WriteRefusalCase{"UnreadableText", "nonsense\n", {{"A", "1"}}},
        // A line end would make a second line: a key given by a value.
        WriteRefusalCase{"LineEndInValue", "", {{"A", "1\nUpdatePublicKey=x"}}},
        WriteRefusalCase{"BlankAtAnEnd", "", {{"A", " 1"}}},
        WriteRefusalCase{"QuotedValue", "", {{"A", "\"1\""}}},
        WriteRefusalCase{"EqualsInKey", "", {{"A=B", "1"}}},
        WriteRefusalCase{"SectionAsKey", "", {{"[General]", "1"}}}),
    [](const testing::TestParamInfo<WriteRefusalCase>& info) { return info.param.name; });

} // namespace
