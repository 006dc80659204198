#include "validation/workflow/TicketFormat.h"

#include <array>

namespace {

constexpr int kTicketLength = 18;

// The character codes allowed at one position.
struct CodeRange {
    char16_t first;
    char16_t last;
};

bool allowedFirstLetter(char16_t code) {
    return (code >= u'a' && code <= u'i') || code == u'l' || code == u'v' || code == u'z';
}

// Positions 2 to 17; the first has its own letter set, the 18th is free.
constexpr std::array<CodeRange, 16> kRanges{{
    {32, 127}, // 2
    {32, 127}, // 3
    {32, 127}, // 4
    {32, 127}, // 5
    {32, 55},  // 6: blank to "7"
    {32, 92},  // 7: blank to backslash
    {32, 127}, // 8
    {32, 43},  // 9: blank to "+"
    {32, 62},  // 10: blank to ">"
    {0, 255},  // 11
    {0, 255},  // 12
    {0, 255},  // 13
    {0, 255},  // 14
    {0, 255},  // 15
    {0, 255},  // 16
    {48, 127}, // 17: "0" to 127
}};

} // namespace

bool IsValidTicket(const QString& barcode) {
    if (barcode.size() != kTicketLength || !allowedFirstLetter(barcode.at(0).unicode()))
        return false;
    for (std::size_t index = 0; index < kRanges.size(); ++index) {
        const char16_t code = barcode.at(static_cast<qsizetype>(index) + 1).unicode();
        if (code < kRanges[index].first || code > kRanges[index].last)
            return false;
    }
    return true;
}
