// Reading the numbers of a line of plain values, as the ring-width readers do first.
#include "exchange/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <random>
#include <string>
#include <vector>

namespace {

// The numbers as the readers' token rules define them, one token at a time.
int expectedIntegers(std::string_view text, std::vector<int> &out, int maxCount, int maxWidth)
{
    // The reference model clears out first, so after a -1 return out may still hold the numbers
    // read before the refused token; callers compare values only when the count is not negative.
    out.clear();
    // Any byte at or below a space separates tokens, so tab, form feed, vertical tab and 0x1a all
    // act as blanks; the unsigned cast keeps bytes from 0x80 up above a space, so they join a
    // token and then fail the digit test.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t p = 0;
    for (;;) {
        while (p < text.size() && blank(text[p]))
            ++p;
        // Running out of text after skipping blanks is success, so empty or all-blank text gives 0
        // and an empty out.
        if (p >= text.size())
            return int(out.size());
        size_t e = p;
        while (e < text.size() && !blank(text[e]))
            ++e;
        // The token is never empty here, because text[p] is a non-blank byte, so front() below has
        // a character to read.
        const std::string_view token = text.substr(p, e - p);
        // Only one leading minus is allowed: "--5", "+5", a lone "-" and "5-3" all leave a body
        // that is empty or holds a non-digit.
        const bool negative = token.front() == '-';
        const std::string_view body = token.substr(negative ? 1 : 0);
        // The width counts the minus, so "-123456" is 7 characters and is refused at width 6. A
        // token found while out already holds maxCount refuses the whole line rather than cutting
        // it short: "1 2 3" at maxCount 3 gives 3, "1 2 3 4" gives -1.
        if (int(token.size()) > maxWidth || body.empty() ||
            !std::all_of(body.begin(), body.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            int(out.size()) == maxCount)
            return -1;
        // The random test uses widths of at most 8, so a body has at most 8 digits and always fits
        // an int; the from_chars result need not be checked.
        int v = 0;
        std::from_chars(body.data(), body.data() + body.size(), v);
        out.push_back(negative ? -v : v);
        p = e;
    }
}

// Wraps plainIntegers: the buffer has at least one slot so data() points into storage, and every
// slot starts at -12345, so a slot the count covers but the function never wrote shows up in the
// comparison.
std::vector<int> read(std::string_view text, int maxCount, int maxWidth, int *count)
{
    std::vector<int> values(size_t(std::max(maxCount, 1)), -12345);
    *count = fixedcol::plainIntegers(text, values.data(), maxCount, maxWidth);
    // A refused line returns -1, which leaves an empty vector; the cases expect {} for those
    // lines.
    values.resize(size_t(std::max(*count, 0)));
    return values;
}

} // namespace

TEST(PlainIntegers, NumbersBetweenBlanksOrNothing)
{
    struct Case
    {
        std::string text;
        int maxCount;
        int maxWidth;
        int count; // -1: not a line of plain numbers
        std::vector<int> values;
    };
    // 56 spaces and 8 digits make exactly 64 bytes, so the token ends on the last byte and fits
    // width 8; appending "1" makes a 9-character token, and a leading space moves it to bytes 57
    // to 64 of 65.
    const std::string wide64 = std::string(56, ' ') + "12345678";
    const std::vector<Case> cases{
        {"", 10, 6, 0, {}},
        {"   \t ", 10, 6, 0, {}},
        {"   227   191 -9999", 10, 6, 3, {227, 191, -9999}},
        {"7", 10, 6, 1, {7}},
        {"\t7\f8\v9\x1a", 10, 6, 3, {7, 8, 9}},
        {"123456 -12345", 10, 6, 2, {123456, -12345}},
        {"1234567", 10, 6, -1, {}},
        {"-123456", 10, 6, -1, {}},
        {"00000012 99999999 -1234567", 10, 8, 3, {12, 99999999, -1234567}},
        {"123456789", 10, 9, -1, {}},
        {"-12345678", 10, 9, -1, {}},
        {"1 2 3", 3, 6, 3, {1, 2, 3}},
        {"1 2 3 4", 3, 6, -1, {}},
        {"12a", 10, 6, -1, {}},
        {"12 ;", 10, 6, -1, {}},
        {"12;x", 10, 6, -1, {}},
        {"+5", 10, 6, -1, {}},
        {"-", 10, 6, -1, {}},
        {"5 -", 10, 6, -1, {}},
        {"5-3", 10, 6, -1, {}},
        {"--5", 10, 6, -1, {}},
        {"12 \xc3\xa4", 10, 6, -1, {}},
        // A token that ends on the last of 64 bytes, and one just beyond them.
        {wide64, 10, 8, 1, {12345678}},
        {wide64 + "1", 10, 8, -1, {}},
        {" " + wide64, 10, 8, 1, {12345678}},
        {std::string(63, ' ') + "-", 10, 8, -1, {}},
        {"-5" + std::string(62, ' '), 10, 8, 1, {-5}},
    };
    for (const Case &c : cases) {
        // Shows the line's text with any failure in the loop.
        SCOPED_TRACE(c.text);
        int count = 0;
        const std::vector<int> values = read(c.text, c.maxCount, c.maxWidth, &count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(values, c.values);
    }
}

// Lines of every length up to beyond one block of 64 bytes, mostly numbers with now and
// then a character that makes the line no plain one.
TEST(PlainIntegers, AgreesWithTheTokenRulesOnRandomLines)
{
    // A fixed seed makes every run build the same 20000 lines, so a failure repeats.
    std::mt19937 random(31);
    // Letters, punctuation, a plus sign and bytes from 0x80 up each turn the token they fall in
    // into a non-number.
    const std::string rare = "a;+.\x80\xc3";
    std::vector<int> expected;
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 0 to 89, so lines end before, on and past the 64-byte mark; widths of 4
        // to 8 and counts of 1 to 40 make both limits refuse lines often.
        const auto length = size_t(random() % 90);
        const int maxWidth = 4 + int(random() % 5);
        const int maxCount = 1 + int(random() % 40);
        std::string text;
        while (text.size() < length) {
            // Out of 100: 40 spaces, 3 tabs, 51 digits, 3 minus signs and 3 rare characters.
            const unsigned pick = random() % 100;
            if (pick < 40)
                text += ' ';
            else if (pick < 43)
                text += '\t';
            else if (pick < 94)
                text += char('0' + random() % 10);
            else if (pick < 97)
                text += '-';
            else
                text += rare[random() % rare.size()];
        }
        SCOPED_TRACE(text);
        int count = 0;
        const std::vector<int> values = read(text, maxCount, maxWidth, &count);
        const int expectedCount = expectedIntegers(text, expected, maxCount, maxWidth);
        ASSERT_EQ(count, expectedCount);
        // Values are compared only on success, because read empties the vector on -1 while the
        // reference keeps its partial values.
        if (count >= 0) {
            ASSERT_EQ(values, expected);
        }
    }
}
