#include "validation/service/ServiceAnswer.h"
#include "validation/workflow/TicketFormat.h"
#include "validation/workflow/ValidationAnswer.h"
#include "validation/workflow/ValidationDisplay.h"

#include <gtest/gtest.h>

namespace {

const QString kTicket = QStringLiteral("a1234560+0ABCDEF5x");

// The valid ticket with one character replaced.
QString withCharacter(int position, char16_t code) {
    QString ticket = kTicket;
    ticket[position - 1] = QChar(code);
    return ticket;
}

struct TicketCase {
    const char* name;
    QString barcode;
    bool isTicket;
};

void PrintTo(const TicketCase& ticketCase, std::ostream* out) {
    *out << ticketCase.name;
}

class TicketFormat : public testing::TestWithParam<TicketCase> {};

TEST_P(TicketFormat, TellsTicketsFromOtherBarcodes) {
    EXPECT_EQ(IsValidTicket(GetParam().barcode), GetParam().isTicket);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TicketFormat,
    testing::Values(TicketCase{"Valid", kTicket, true},
                    TicketCase{"SeventeenCharacters", kTicket.left(17), false},
                    TicketCase{"NineteenCharacters", kTicket + u'0', false},
                    TicketCase{"Empty", QString(), false},
                    TicketCase{"FirstLetterUpperCase", withCharacter(1, u'A'), false},
                    TicketCase{"FirstLetterL", withCharacter(1, u'l'), true},
                    TicketCase{"FirstLetterV", withCharacter(1, u'v'), true},
                    TicketCase{"FirstLetterZ", withCharacter(1, u'z'), true},
                    TicketCase{"FirstLetterJ", withCharacter(1, u'j'), false},
                    TicketCase{"FirstDigit", withCharacter(1, u'0'), false},
                    TicketCase{"SecondBelowBlank", withCharacter(2, 31), false},
                    TicketCase{"SecondCode127", withCharacter(2, 127), true},
                    TicketCase{"SecondCode128", withCharacter(2, 128), false},
                    TicketCase{"SixthSeven", withCharacter(6, u'7'), true},
                    TicketCase{"SixthEight", withCharacter(6, u'8'), false},
                    TicketCase{"SeventhBackslash", withCharacter(7, u'\\'), true},
                    TicketCase{"SeventhBracket", withCharacter(7, u']'), false},
                    TicketCase{"NinthPlus", withCharacter(9, u'+'), true},
                    TicketCase{"NinthBlank", withCharacter(9, u' '), true},
                    TicketCase{"NinthComma", withCharacter(9, u','), false},
                    TicketCase{"NinthDigit", withCharacter(9, u'0'), false},
                    TicketCase{"TenthGreaterThan", withCharacter(10, u'>'), true},
                    TicketCase{"TenthQuestionMark", withCharacter(10, u'?'), false},
                    TicketCase{"EleventhNul", withCharacter(11, 0), true},
                    TicketCase{"SixteenthCode255", withCharacter(16, 255), true},
                    TicketCase{"SixteenthCode256", withCharacter(16, 256), false},
                    TicketCase{"SeventeenthZero", withCharacter(17, u'0'), true},
                    TicketCase{"SeventeenthSlash", withCharacter(17, u'/'), false},
                    TicketCase{"EighteenthAnything", withCharacter(18, 0x263A), true}));

struct AnswerCase {
    const char* name;
    QString answer;
    std::optional<ValidationDisplay> display;
    int quota;
};

void PrintTo(const AnswerCase& answerCase, std::ostream* out) {
    *out << answerCase.name;
}

class ValidationAnswerReading : public testing::TestWithParam<AnswerCase> {};

TEST_P(ValidationAnswerReading, ChoosesTheOutcomeFromTheStatus) {
    const ValidationAnswer answer = ValidationAnswer::read(GetParam().answer);
    EXPECT_EQ(answer.display, GetParam().display);
    EXPECT_EQ(answer.quota, GetParam().quota);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidationAnswerReading,
    testing::Values(
        AnswerCase{"Ok", R"({"status":"ok","quota":12})", ValidationDisplay::Validated, 12},
        AnswerCase{"OkWithoutQuota", R"({"status":"ok"})", ValidationDisplay::Validated, 0},
        AnswerCase{"OkWithNullQuota", R"({"quota":null,"status":"ok"})",
                   ValidationDisplay::Validated, 0},
        AnswerCase{"Error", R"({"status":"error","quota":"n/a"})",
                   ValidationDisplay::AlreadyValidated, 0},
        AnswerCase{"OkInCapitals", R"({"status":"OK","quota":3})", std::nullopt, 0},
        AnswerCase{"OtherStatus", R"({"status":"pending"})", std::nullopt, 0},
        AnswerCase{"NoStatus", R"({"quota":3})", std::nullopt, 0},
        AnswerCase{"StatusNotText", R"({"status":true})", std::nullopt, 0}));

TEST(ValidationAnswerReading, RefusesAnAnswerThatIsNotAnObject) {
    EXPECT_THROW(ValidationAnswer::read(QStringLiteral("[1,2]")), InvalidAnswerError);
    EXPECT_THROW(ValidationAnswer::read(QStringLiteral("\"ok\"")), InvalidAnswerError);
}

TEST(ValidationAnswerReading, RefusesAValidatedTicketsQuotaThatIsNotAnInteger) {
    EXPECT_THROW(ValidationAnswer::read(QStringLiteral(R"({"status":"ok","quota":"12"})")),
                 InvalidQuotaError);
}

TEST(ValidationDisplays, ShowTheirTextsInTheirColours) {
    const auto expectLook = [](const OutcomeLook& look, const char* text, TColor begin, TColor end,
                               TColor textColour) {
        EXPECT_EQ(look.text, QString::fromUtf8(text));
        EXPECT_EQ(look.colorBegin, begin);
        EXPECT_EQ(look.colorEnd, end);
        EXPECT_EQ(look.textColor, textColour);
    };
    expectLook(waitingLook(), "En attente d'un ticket", 16777215, 15921906, 4276545);
    expectLook(lookOf(ValidationDisplay::Validated), "Le ticket a été validé avec succés", 55552,
               32768, 16777215);
    expectLook(lookOf(ValidationDisplay::AlreadyValidated), "Ce ticket a déja été validé", 55552,
               32768, 16777215);
    expectLook(lookOf(ValidationDisplay::NotRecognised), "Ce ticket n'est pas reconnu", 1918441,
               1918441, 16777215);
    expectLook(lookOf(ValidationDisplay::CheckConnection),
               "Veuillez vérifier votre connexion Internet", 1918441, 1918441, 16777215);
}

TEST(ValidationDisplays, ShowAQuotaOfZeroAsUsedUp) {
    EXPECT_EQ(quotaLabelText(12), "12");
    EXPECT_EQ(quotaLabelText(-3), "-3");
    EXPECT_EQ(quotaLabelText(0), "Le quota est épuisé.");
}

} // namespace
