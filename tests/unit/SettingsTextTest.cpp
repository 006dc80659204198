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

} // namespace
