#include "validation/service/ServiceRequest.h"

#include "validation/service/FormUrlEncoding.h"

#include <gtest/gtest.h>

namespace {

struct EncodingCase {
    const char* value; // UTF-8
    const char* encoded;
};

void PrintTo(const EncodingCase& encodingCase, std::ostream* out) {
    *out << '"' << encodingCase.value << '"';
}

class FormUrlEncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(FormUrlEncodingTest, EncodesLikeTheWhatwgFormSerialiser) {
    EXPECT_EQ(formUrlEncode(QString::fromUtf8(GetParam().value)), QByteArray(GetParam().encoded));
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormUrlEncodingTest,
    testing::Values(EncodingCase{"", ""}, EncodingCase{"AZaz09*-._", "AZaz09*-._"},
                    EncodingCase{"a b", "a+b"}, EncodingCase{"é", "%C3%A9"},
                    EncodingCase{"&", "%26"}, EncodingCase{"+", "%2B"}, EncodingCase{"~", "%7E"},
                    EncodingCase{"=?/#%", "%3D%3F%2F%23%25"}, EncodingCase{"\n\x7f", "%0A%7F"},
                    EncodingCase{"\xF0\x9F\x98\x80", "%F0%9F%98%80"}));

TEST(QueryTest, KeepsTheOrderAndLeavesEmptyValuesEmpty) {
    EXPECT_EQ(buildQuery({{"b", "2"}, {"a", ""}, {"c", "x y"}}), QByteArray("b=2&a=&c=x+y"));
}

const QList<QByteArray> kServiceHeaders{
    "Content-Type: application/x-www-form-urlencoded",
    "Accept: application/json, text/plain; q=0.9, text/html;q=0.8,",
    "Accept-Charset: utf-8, *;q=0.8",
};

TEST(ServiceRequestTest, QuotaRequestCarriesTheImei) {
    const ServiceRequest request =
        ServiceRequest::quota(QStringLiteral("https://service.test"), QStringLiteral("35693 8"));
    EXPECT_EQ(request.url, QByteArray("https://service.test/v1/api/quota?imei=35693+8"));
    EXPECT_EQ(request.headers, kServiceHeaders);
}

TEST(ServiceRequestTest, ValidationRequestSendsTheParametersInOrder) {
    const ValidationParameters values{QStringLiteral("012345678901234567"),
                                      QStringLiteral("7"),
                                      QStringLiteral("12"),
                                      QStringLiteral("3"),
                                      QStringLiteral("1"),
                                      QString()};
    const ServiceRequest request =
        ServiceRequest::validation(QStringLiteral("https://service.test"), values);
    EXPECT_EQ(request.url, QByteArray("https://service.test/v1/api/tickets/validate"
                                      "?ticket_id=012345678901234567&dealer_id=7&parking_id=12"
                                      "&client_id=3&type=1&imei="));
    EXPECT_EQ(request.headers, kServiceHeaders);
}

TEST(ServiceRequestTest, ATicketCannotAddParameters) {
    ValidationParameters values;
    values.ticket = QStringLiteral("1&dealer_id=99#x");
    const ServiceRequest request =
        ServiceRequest::validation(QStringLiteral("https://service.test"), values);
    EXPECT_TRUE(request.url.contains("?ticket_id=1%26dealer_id%3D99%23x&dealer_id=&"));
}

} // namespace
