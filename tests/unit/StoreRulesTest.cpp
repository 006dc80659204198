#include "validation/store/ScalarValue.h"
#include "validation/store/StoreErrors.h"
#include "validation/store/StoreStatements.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

TEST(StoreStatements, QuotaUpdateWritesTheNumberRightAfterTheEqualsSign) {
    const struct {
        int quota;
        const char* statement;
    } cases[] = {
        {12, "update quota set \"quota\"=12 where id=1"},
        {0, "update quota set \"quota\"=0 where id=1"},
        {-3, "update quota set \"quota\"=-3 where id=1"},
        {std::numeric_limits<int>::min(), "update quota set \"quota\"=-2147483648 where id=1"},
        {std::numeric_limits<int>::max(), "update quota set \"quota\"=2147483647 where id=1"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(StoreStatements::updateQuota(testCase.quota),
                  QString::fromUtf8(testCase.statement));
}

TEST(ScalarConversion, ReadsAsText) {
    const struct {
        ScalarValue value;
        QString text;
    } cases[] = {
        {NoValue{}, QString()},
        {qint64{42}, QStringLiteral("42")},
        {qint64{-7}, QStringLiteral("-7")},
        {QStringLiteral("partner"), QStringLiteral("partner")},
        {QString(), QString()},
        {2.5, QStringLiteral("2.5")},
        {12.0, QStringLiteral("12")},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ScalarConversion::toText(testCase.value), testCase.text);
}

TEST(ScalarConversion, ReadsAsInteger) {
    const struct {
        ScalarValue value;
        int integer;
    } cases[] = {
        {NoValue{}, 0},
        {qint64{12}, 12},
        {qint64{-3}, -3},
        {QStringLiteral("42"), 42},
        {QStringLiteral("-3"), -3},
        {QStringLiteral("+5"), 5},
        {QStringLiteral("2147483647"), std::numeric_limits<int>::max()},
        {12.0, 12},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ScalarConversion::toInteger(testCase.value), testCase.integer);
}

TEST(ScalarConversion, NullAndBlobReadAsNothing) {
    EXPECT_THROW(ScalarConversion::toText(NullValue{}), ConversionError);
    EXPECT_THROW(ScalarConversion::toInteger(NullValue{}), ConversionError);
    EXPECT_THROW(ScalarConversion::toText(QByteArray("\x01\x02", 2)), ConversionError);
    EXPECT_THROW(ScalarConversion::toInteger(QByteArray("12")), ConversionError);
}

TEST(ScalarConversion, RefusesIntegersThatAreNotWholeDecimalNumbersWithinInt) {
    const ScalarValue cases[] = {
        QStringLiteral("abc"),
        QString(),
        QStringLiteral("12abc"),
        QStringLiteral("2147483648"),
        qint64{2147483648},
        qint64{std::numeric_limits<qint64>::min()},
        2.5,
        1e12,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
    };
    for (const ScalarValue& value : cases)
        EXPECT_THROW(ScalarConversion::toInteger(value), ConversionError) << value.index();
}

TEST(ScalarConversion, ConversionErrorsDoNotRepeatTheValue) {
    try {
        ScalarConversion::toInteger(QStringLiteral("service-secret"));
        FAIL() << "no error";
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()).find("service-secret"), std::string::npos);
    }
}

TEST(ScalarConversion, DecimalIntegers) {
    const struct {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {
        {"0", 0},
        {"-3", -3},
        {"+7", 7},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"0x1F", std::nullopt},
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
        {"1_000", std::nullopt},
        {"\xd9\xa1\xd9\xa2", std::nullopt}, // Arabic-Indic digits one and two
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ScalarConversion::parseDecimalInteger(QString::fromUtf8(testCase.text)),
                  testCase.value)
            << testCase.text;
}

} // namespace
