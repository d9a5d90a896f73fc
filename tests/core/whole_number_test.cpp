/*
 * Checks that parse_whole_number and parse_unsigned_whole_number accept a decimal integer with an
 * optional sign and surrounding whitespace, and return nullopt for anything else. Each test runs a
 * table of cases through one parser and names the quoted input when a case fails.
 */
#include "core/whole_number.h"

#include <gtest/gtest.h>

namespace mosavo {
namespace {

TEST(WholeNumber, AcceptsWhatAFormFieldMayHold) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // The signed table pins both int64 limits and one past each, and refuses fractions, exponents,
    // hex, digit separators, inner spaces, doubled or trailing signs and a non-ASCII digit.
    const Case cases[] = {
        {" 5 ", 5},
        {"+5", 5},
        {"-3", -3},
        {"007", 7},
        {"0", 0},
        {"-5", -5},
        {"\t250\n", 250},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"5.0", std::nullopt},
        {"5 px", std::nullopt},
        {"2 5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"1e3", std::nullopt},
        {"abc", std::nullopt},
        {"25.5", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"+ 5", std::nullopt},
        {"5-", std::nullopt},
        {"0x10", std::nullopt},
        {"1_000", std::nullopt},
        {"\xef\xbc\x95", std::nullopt},  // a full-width 5
    };
    // The input is streamed inside quotes so that leading or trailing whitespace shows in a
    // failure message.
    for (const Case& c : cases)
        EXPECT_EQ(parse_whole_number(c.text), c.expected) << '"' << c.text << '"';
}

TEST(WholeNumber, UnsignedTakesAll64Bits) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> expected;
    };
    // "-0" reads as 0 while "-1" is refused, and 9223372036854775808 reads here although the
    // signed parser refuses it.
    const Case cases[] = {
        {" 5 ", 5u},
        {"+5", 5u},
        {"0", 0u},
        {"-0", 0u},
        {"18446744073709551615", UINT64_MAX},
        {"9223372036854775808", 9223372036854775808u},
        {"18446744073709551616", std::nullopt},
        {"-1", std::nullopt},
        {"5.0", std::nullopt},
        {"", std::nullopt},
        {"+-5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_unsigned_whole_number(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace mosavo
