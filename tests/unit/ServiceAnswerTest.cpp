#include "validation/service/ServiceAnswer.h"

#include "net/HttpBodyText.h"

#include <gtest/gtest.h>

namespace {

TEST(CharsetTest, FindsTheCharsetParameter) {
    EXPECT_EQ(charsetOf("application/json"), QByteArray());
    EXPECT_EQ(charsetOf("application/json; charset=ISO-8859-1"), QByteArray("ISO-8859-1"));
    EXPECT_EQ(charsetOf("text/plain;Charset=\"utf-8\" ; format=flowed"), QByteArray("utf-8"));
    EXPECT_EQ(charsetOf("text/plain; format=flowed"), QByteArray());
}

TEST(HttpBodyTextTest, DecodesWithTheNamedCharsetElseUtf8) {
    EXPECT_EQ(decodeHttpBody("caf\xc3\xa9", ""), QStringLiteral("café"));
    EXPECT_EQ(decodeHttpBody("caf\xe9", "text/plain; charset=ISO-8859-1"), QStringLiteral("café"));
    EXPECT_EQ(decodeHttpBody("\xa4", "text/plain; charset=ISO-8859-15"), QStringLiteral("€"));
    EXPECT_EQ(decodeHttpBody("caf\xc3\xa9", "text/plain; charset=no-such-charset"),
              QStringLiteral("café"));
    EXPECT_EQ(decodeHttpBody("\xef\xbb\xbf", "text/plain"), QString());
}

struct ReadCase {
    const char* name;
    QByteArray body;
    QByteArray contentType;
    QString compactText; // empty: no document
};

void PrintTo(const ReadCase& readCase, std::ostream* out) {
    *out << readCase.name;
}

class ServiceAnswerReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ServiceAnswerReadTest, ReadsJsonBodiesOnly) {
    const ServiceAnswer answer = ServiceAnswer::read(GetParam().body, GetParam().contentType);
    EXPECT_EQ(answer.hasDocument(), !GetParam().compactText.isEmpty());
    EXPECT_EQ(answer.compactText(), GetParam().compactText);
}

QByteArray nested(int levels) {
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ServiceAnswerReadTest,
    testing::Values(
        ReadCase{"Object", "{ \"status\" : \"error\" }", "application/json",
                 QStringLiteral("{\"status\":\"error\"}")},
        ReadCase{"Array", "[1, 2]", "application/json", QStringLiteral("[1,2]")},
        ReadCase{"Empty", "", "application/json", {}},
        ReadCase{"Blank", " \r\n", "application/json", {}},
        ReadCase{"HtmlPage", "<html><body>Bad Gateway</body></html>", "text/html", {}},
        ReadCase{"Truncated", "{\"status\":\"o", "application/json", {}},
        ReadCase{"Latin1", "{\"m\":\"caf\xe9\"}", "application/json; charset=iso-8859-1",
                 QStringLiteral("{\"m\":\"café\"}")},
        ReadCase{"Utf8ByDefault", "{\"m\":\"caf\xc3\xa9\"}", "application/json",
                 QStringLiteral("{\"m\":\"café\"}")},
        ReadCase{"MalformedUtf8", "{\"m\":\"\xff\"}", "application/json",
                 QStringLiteral("{\"m\":\"\uFFFD\"}")},
        ReadCase{"ByteOrderMark", "\xef\xbb\xbf{\"a\":1}", "", QStringLiteral("{\"a\":1}")},
        ReadCase{"DeepestAllowed", nested(ServiceAnswer::kMaxNesting), "",
                 QString::fromLatin1(nested(ServiceAnswer::kMaxNesting))},
        ReadCase{"TooDeep", nested(ServiceAnswer::kMaxNesting + 1), "", {}},
        ReadCase{"VeryDeep", nested(500000), "", {}},
        ReadCase{"TooLarge", "\"" + QByteArray(ServiceAnswer::kMaxBodyBytes, 'x') + "\"", "", {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

struct QuotaCase {
    const char* name;
    QByteArray body;
    int quota;
};

void PrintTo(const QuotaCase& quotaCase, std::ostream* out) {
    *out << quotaCase.name;
}

class ServiceAnswerQuotaTest : public testing::TestWithParam<QuotaCase> {};

TEST_P(ServiceAnswerQuotaTest, ReadsTheLow32BitsOfAnIntegerQuota) {
    EXPECT_EQ(ServiceAnswer::read(GetParam().body, "application/json").quota(), GetParam().quota);
}

INSTANTIATE_TEST_SUITE_P(
    Quotas, ServiceAnswerQuotaTest,
    testing::Values(
        QuotaCase{"Positive", "{\"quota\":25}", 25}, QuotaCase{"Zero", "{\"quota\":0}", 0},
        QuotaCase{"Negative", "{\"quota\":-3}", -3}, QuotaCase{"Null", "{\"quota\":null}", 0},
        QuotaCase{"Absent", "{\"status\":\"ok\"}", 0},
        QuotaCase{"NotAnObject", "[{\"quota\":5}]", 0}, QuotaCase{"NoDocument", "quota", 0},
        QuotaCase{"Above32Bits", "{\"quota\":4294967301}", 5},
        QuotaCase{"AllLowBitsSet", "{\"quota\":4294967295}", -1},
        QuotaCase{"Above63Bits", "{\"quota\":9223372036854775813}", 5}),
    [](const testing::TestParamInfo<QuotaCase>& info) { return info.param.name; });

class ServiceAnswerBadQuotaTest : public testing::TestWithParam<const char*> {};

TEST_P(ServiceAnswerBadQuotaTest, RefusesAQuotaThatIsNotAnInteger) {
    const ServiceAnswer answer = ServiceAnswer::read(GetParam(), "application/json");
    EXPECT_THROW(answer.quota(), InvalidQuotaError);
    EXPECT_FALSE(answer.compactText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Quotas, ServiceAnswerBadQuotaTest,
                         testing::Values("{\"quota\":\"25\"}", "{\"quota\":2.5}",
                                         "{\"quota\":25.0}", "{\"quota\":true}", "{\"quota\":{}}",
                                         "{\"quota\":18446744073709551616}"));

} // namespace
