// The integer conversion of group codes and the coordinate conversion of value lines.
#include "base/errors.h"
#include "base/text_convert.h"
#include "mesh_test_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <locale.h>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pv {
namespace {

using namespace std::string_literals;
using test::SameBits;

// ---------------------------------------------------------------------------------------------
// Integer text conversion

struct IntCase {
    std::string text;
    std::optional<std::int32_t> value; ///< empty: the conversion error
};

TEST(TextToInt, AcceptsDecimalAndHexadecimalFormsOnly) {
    const std::vector<IntCase> cases = {
        // decimal, with the sign rules
        {"0", 0},
        {"10", 10},
        {" 10", 10},
        {"     10", 10},
        {"-1", -1},
        {"+5", 5},
        {"-0", 0},
        {"+0", 0},
        {"00012", 12},
        {"0000000000000000000000000000002147483647", 2147483647},
        {"  -7", -7},
        {"2147483647", 2147483647},
        {"+2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"4294967296", {}},
        {"4294967306", {}}, // wraps to 10 in 32 bits
        {"99999999999999999999", {}},
        {"18446744073709551626", {}}, // wraps to 10 in 64 bits
        // hexadecimal, every prefix, the value taken as a signed 32-bit pattern
        {"$A", 10},
        {"$a", 10},
        {" $A", 10},
        {"xff", 255},
        {"X1F", 31},
        {"0x10", 16},
        {"0XaBcD", 0xABCD},
        {"0x7FFFFFFF", 2147483647},
        {"0x80000000", std::numeric_limits<std::int32_t>::min()},
        {"$FFFFFFFF", -1},
        {"$fffffffe", -2},
        {"$00000000000000000001", 1},
        {"0x000000000FFFFFFFF", -1},
        {"$100000000", {}},
        {"0x1FFFFFFFF", {}},
        {"$10000000000000000", {}}, // wraps to 0 in 64 bits
        // rejected forms
        {"", {}},
        {"   ", {}},
        {"10 ", {}},
        {"\t10", {}},
        {"10\t", {}},
        {"1 0", {}},
        {"+", {}},
        {"-", {}},
        {"- 7", {}},
        {"+$1", {}},
        {"-$1", {}},
        {"-0x1", {}},
        {"$-1", {}},
        {"0x-1", {}},
        {"$", {}},
        {"x", {}},
        {"0x", {}},
        {"0X", {}},
        {"0x 1", {}},
        {"$ 1", {}},
        {"0x1g", {}},
        {"$G", {}},
        {"0xx1", {}},
        {"00x1", {}},
        {"0$1", {}},
        {"1e3", {}},
        {"1.0", {}},
        {"h10", {}},
        {"10h", {}},
        {"1_000", {}},
        {"\xd9\xa3", {}}, // an Arabic-Indic digit
        {"1\0"s, {}},
        {"\0"s
         "1",
         {}},
        {"12\r", {}},
        {"12\n", {}},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "' (" + std::to_string(c.text.size()) + " bytes)");
        if (c.value) {
            EXPECT_EQ(TextToInt(c.text), *c.value);
        } else {
            try {
                const std::int32_t v = TextToInt(c.text);
                ADD_FAILURE() << "accepted as " << v;
            } catch (const ConvertError& e) {
                // what() is a C string: a NUL in the text ends it there.
                const std::string message = "'" + c.text + "' is not a valid integer value";
                EXPECT_EQ(std::string(e.what()), message.substr(0, message.find('\0')));
            }
        }
    }
}

TEST(TextToInt, ErrorQuotesTheWholeTextAndIsAViewerError) {
    try {
        TextToInt("10 ");
        FAIL() << "no error";
    } catch (const PvError& e) {
        EXPECT_STREQ(e.what(), "'10 ' is not a valid integer value");
        EXPECT_NE(dynamic_cast<const ConvertError*>(&e), nullptr);
    }
    try {
        TextToInt("");
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
}

// ---------------------------------------------------------------------------------------------
// Coordinate conversion

/// The stored value the conversion must give for a well-formed text: the number rounded to
/// long double, then to float, independent of the process locale. Empty when it overflows.
std::optional<float> ReferenceSingle(const std::string& text) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const long double v = strtold_l(text.c_str(), nullptr, c_locale);
    if (std::isinf(v)) return std::nullopt;
    const float f = static_cast<float>(v);
    if (std::isinf(f)) return std::nullopt;
    return f;
}

/// The conversion's result, or empty when it raised FloatOverflow with its message.
std::optional<float> Convert(std::string_view text) {
    try {
        return DxfTextToSingle(text);
    } catch (const FloatOverflow& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
        return std::nullopt;
    }
}

std::string ShowResult(const std::optional<float>& v) {
    return v ? test::Show(*v) : "Floating point overflow";
}

/// Equal bit for bit; zeros may differ in sign only when `anyZero`.
::testing::AssertionResult SameResult(const std::optional<float>& expected,
                                      const std::optional<float>& actual, bool anyZero = false) {
    if (expected.has_value() == actual.has_value() &&
        (!expected || test::Bits(*expected) == test::Bits(*actual) ||
         (anyZero && *expected == 0 && *actual == 0)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << ShowResult(expected) << ", got " << ShowResult(actual);
}

constexpr std::optional<float> kOverflow = std::nullopt;

struct RealCase {
    std::string text;
    std::optional<float> value;
    bool anyZero = false; ///< the sign of a zero result is not decided
};

TEST(DxfTextToSingle, WellFormedTexts) {
    const float denormMin = std::numeric_limits<float>::denorm_min();
    const std::vector<RealCase> cases = {
        {"0", 0.0f},
        {"1", 1.0f},
        {"  1.5", 1.5f},
        {"+5", 5.0f},
        {"-5", -5.0f},
        {"-0", -0.0f},
        {"-0.0e0", -0.0f},
        {"5.", 5.0f},
        {".5", 0.5f},
        {"-.5e1", -5.0f},
        {"+.25", 0.25f},
        {"1E+3", 1000.0f},
        {"1e03", 1000.0f},
        {"25e-1", 2.5f},
        {"0.1", 0.1f},
        {"-123.456", -123.456f},
        {"123456789", 123456792.0f},
        {"16777217", 16777216.0f}, // a tie, to even
        {"16777219", 16777220.0f}, // a tie, to even
        {"3.4028235e38", FLT_MAX},
        {"-3.4028235e38", -FLT_MAX},
        {"340282346638528859811704183484516925440", FLT_MAX},
        {"1.17549435e-38", FLT_MIN},
        {"1e-40", 1e-40f},
        {"1e-45", denormMin},
        {"-1e-45", -denormMin},
        // Digits beyond any float's precision, in the integer and the fraction part.
        {"1.0000000000000000000000001", 1.0f},
        {"0.333333333333333333333333333333333333333", 1.0f / 3.0f},
        {"1" + std::string(60, '0') + "e-60", 1.0f},
        {"0." + std::string(60, '0') + "15e61", 1.5f},
        // Empty runs of digits read as zero.
        {"", 0.0f},
        {"   ", 0.0f},
        {".", 0.0f, true},
        {"E5", 0.0f, true},
        {"e-5", 0.0f, true},
        {".e5", 0.0f, true},
        {"-E5", 0.0f, true},
        // Too small for a float: zero by its sign, no error.
        {"1e-50", 0.0f},
        {"-1e-50", -0.0f},
        {"0." + std::string(400, '0') + "1", 0.0f},
        // Too large for a float.
        {"4e38", kOverflow},
        {"-4e38", kOverflow},
        {"3.5e38", kOverflow},
        {"1e39", kOverflow},
        {"1" + std::string(400, '0'), kOverflow},
        {"1e4000", kOverflow},
        {"1e5119", kOverflow}, // beyond long double too
        // A written exponent of 5120 or more: by the mantissa alone.
        {"1e5120", kOverflow},
        {"1e6000", kOverflow},
        {"-2.5E+06000", kOverflow},
        {"0.0000000001e5120", kOverflow},
        {"1e99999999999999999999999", kOverflow},
        {"1e-5119", 0.0f},
        {"1e-5120", 0.0f},
        {"1e-6000", 0.0f},
        {"-1e-6000", -0.0f},
        {"100e-5120", 0.0f},
        {"1e-99999999999999999999999", 0.0f},
        {"0e9999", 0.0f, true},
        {"0e5120", 0.0f, true},
        {"0.000e-9999", 0.0f, true},
        {"-0e9999", 0.0f, true},
        {"0e99999999999999999999999", 0.0f, true},
        {".e99999", 0.0f, true},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE("text '" + c.text.substr(0, 80) + "'");
        EXPECT_TRUE(SameResult(ReferenceSingle(c.text), c.value, c.anyZero))
            << "the table itself is wrong";
        EXPECT_TRUE(SameResult(c.value, Convert(c.text), c.anyZero));
    }
}

TEST(DxfTextToSingle, MalformedTextGivesItsLongestValidPrefix) {
    const std::vector<RealCase> cases = {
        {"1.5 ", 1.5f},
        {"-2.25x", -2.25f},
        {"3,5", 3.0f},
        {"1,5e3", 1.0f},
        {"1 2", 1.0f},
        {"1\t", 1.0f},
        {"1e", 1.0f},
        {"1e+", 1.0f},
        {"1E-", 1.0f},
        {"2.5e+x", 2.5f},
        {"1e5x", 1e5f},
        {"1e5 ", 1e5f},
        {"1e5.5", 1e5f},
        {"5e-1x", 0.5f},
        {"  7.25e1;", 72.5f},
        {"1.2.3", 1.2f},
        {"12abc", 12.0f},
        {"1d5", 1.0f},
        {"1-", 1.0f},
        {"-1e-50x", -0.0f},
        {"1\0"s
         "2",
         1.0f},
        {"1\r", 1.0f},
        {"0x10", 0.0f, true},
        {"\t1", 0.0f, true},
        {"inf", 0.0f, true},
        {"-infinity", 0.0f, true},
        {"nan", 0.0f, true},
        {"+-1", 0.0f, true},
        {"--1", 0.0f, true},
        {"- 1", 0.0f, true},
        {"+", 0.0f, true},
        {"-", 0.0f, true},
        {"e", 0.0f, true},
        {". 5", 0.0f, true},
        {"\xd9\xa3", 0.0f, true},
        {"4e38x", kOverflow},
        {"1e6000;", kOverflow},
        {"1e-6000,5", 0.0f},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        EXPECT_TRUE(SameResult(c.value, Convert(c.text), c.anyZero));
    }
}

// Values at the rounding boundaries: the number is first rounded to long double, then to
// float, so a text just past a float tie may still round as the tie does.
TEST(DxfTextToSingle, RoundsThroughLongDouble) {
    const std::string tieAbove1 = "1.000000059604644775390625"; // 1 + 2^-24, a float tie
    const std::string tiePlus = // 1 + 2^-24 + 2^-64, a long double tie just above the float tie
        "1.0000000596046447754448351086242752217003726400434970855712890625";
    const std::vector<RealCase> cases = {
        {tieAbove1, 1.0f},
        {tieAbove1 + "000000000000000000000001", 1.0f}, // rounds to the tie in long double
        {tiePlus, 1.0f},                                // tie in long double, to even
        {tiePlus + "1", 1.0000001192092896f},           // just past it
        {tiePlus + std::string(13000, '0') + "1", 1.0000001192092896f}, // far digits count
        {tiePlus + std::string(13000, '0'), 1.0f},
        {"3.40282356779733661637539395458142568448e38", kOverflow}, // FLT_MAX + half a step
        {"3.4028235677973366e38", FLT_MAX},
        // half the smallest subnormal, exactly and a little above: both round to zero
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743"
         "319094181060791015625e-46",
         0.0f},
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743"
         "3190941810607910156250001e-46",
         0.0f},
        {"7.0065e-46", std::numeric_limits<float>::denorm_min()},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE("text '" + c.text.substr(0, 90) + "' (" + std::to_string(c.text.size()) +
                     " bytes)");
        EXPECT_TRUE(SameResult(ReferenceSingle(c.text), c.value)) << "the table itself is wrong";
        EXPECT_TRUE(SameResult(c.value, Convert(c.text)));
    }
}

std::string Digits(std::mt19937_64& r, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + r() % 10);
    return s;
}

/// A random text that follows the number syntax, with an exponent below 5120 in magnitude.
std::string WellFormed(std::mt19937_64& r) {
    std::string s(r() % 3, ' ');
    s += std::string("\0+-", 3)[r() % 3];
    if (s.back() == '\0') s.pop_back();
    const int shape = static_cast<int>(r() % 8);
    const int intDigits = static_cast<int>(r() % 26);
    s += Digits(r, shape == 0 ? 0 : intDigits);
    if (r() % 2) s += "." + Digits(r, static_cast<int>(r() % 26));
    if (r() % 2) {
        s += (r() % 2) ? "e" : "E";
        s += std::string("\0+-", 3)[r() % 3];
        if (s.back() == '\0') s.pop_back();
        const int exp = (r() % 8 == 0) ? static_cast<int>(r() % 5120) : static_cast<int>(r() % 70);
        s += (r() % 4 == 0 ? "0" : "") + std::to_string(exp);
    }
    return s;
}

/// Texts at and around the midpoint of two neighbouring floats, written with 17 to 25
/// significant digits or exactly.
std::string NearTie(std::mt19937_64& r) {
    float f;
    do {
        f = std::bit_cast<float>(static_cast<std::uint32_t>(r()) & 0x7FFFFFFFu);
    } while (!std::isfinite(f) || f == FLT_MAX);
    const long double mid =
        (static_cast<long double>(f) +
         static_cast<long double>(std::nextafter(f, std::numeric_limits<float>::infinity()))) /
        2; // exact: 25 significant bits
    char buf[256];
    switch (r() % 3) {
    case 0: // exact decimal expansion
        std::snprintf(buf, sizeof buf, "%.120Le", mid);
        break;
    case 1: // 17 to 25 significant digits
        std::snprintf(buf, sizeof buf, "%.*Le", 16 + static_cast<int>(r() % 9), mid);
        break;
    default: // exact, then a tail that moves it a hair
        std::snprintf(buf, sizeof buf, "%.120Le", mid);
        {
            std::string s(buf);
            const auto e = s.find('e');
            s.insert(e, "000000000000" + std::to_string(1 + r() % 9));
            return (r() % 2 ? "-" : "") + s;
        }
    }
    return (r() % 2 ? "-" : "") + std::string(buf);
}

TEST(DxfTextToSingle, MatchesStrtoldThenFloatOnRandomWellFormedTexts) {
    std::mt19937_64 r(20240601);
    for (int i = 0; i < 60000; ++i) {
        const std::string text = (i % 3 == 0) ? NearTie(r) : WellFormed(r);
        SCOPED_TRACE("text '" + text + "'");
        // Without a digit before the exponent the sign of the zero is not decided ("-.E5").
        const std::string mantissa = text.substr(0, text.find_first_of("eE"));
        const bool anyZero = mantissa.find_first_of("0123456789") == std::string::npos;
        ASSERT_TRUE(SameResult(ReferenceSingle(text), Convert(text), anyZero));
    }
}

// Sets LC_NUMERIC to a locale whose decimal separator is a comma. When none is installed, one
// is compiled from the glibc locale sources (Debian package "locales") into a folder of its
// own and found through LOCPATH; the folder goes when the object does.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = old ? old : "C";
        if (SetAny()) return;
        char folder[] = "/tmp/polyvane-locale-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        const std::string target = folder_ + "/de_DE.UTF-8";
        const char* argv[] = {"localedef", "-c",    "-i",           "de_DE",
                              "-f",        "UTF-8", target.c_str(), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char* const*>(argv),
                         environ) == 0 &&
            waitpid(pid, &status, 0) == pid) {
            setenv("LOCPATH", folder_.c_str(), 1);
            SetAny();
        }
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (!folder_.empty()) {
            unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool Set() const { return set_; }

private:
    bool SetAny() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',')
                return set_ = true;
        return false;
    }

    std::string saved_;
    std::string folder_;
    bool set_ = false;
};

TEST(DxfTextToSingle, DoesNotFollowTheProcessLocale) {
    std::optional<float> a, b;
    {
        const DecimalCommaLocale comma;
        if (!comma.Set())
            GTEST_SKIP() << "no locale with a decimal comma is installed, and localedef could "
                            "not make one";
        a = Convert("1.5");
        b = Convert("3,5");
    }
    EXPECT_TRUE(SameResult(1.5f, a));
    EXPECT_TRUE(SameResult(3.0f, b));
}

// The reader hands long lines to the scanner in pieces; the split must not matter.
TEST(RealScanner, PiecesGiveTheSameValueAsTheWholeText) {
    std::mt19937_64 r(7);
    std::vector<std::string> texts = {"1.5 ",
                                      "-2.25x",
                                      "  7.25e1;",
                                      "1e5x",
                                      "1e",
                                      "1e-6000",
                                      "4e38",
                                      "0e9999",
                                      "   ",
                                      "1.0000000596046447754448351086242752217003726400434970855"
                                      "712890625" +
                                          std::string(13000, '0') + "1"};
    for (int i = 0; i < 300; ++i)
        texts.push_back(i % 2 ? WellFormed(r) : NearTie(r));
    for (const std::string& text : texts) {
        SCOPED_TRACE("text '" + text.substr(0, 80) + "'");
        const auto whole = Convert(text);
        for (int split = 0; split < 4; ++split) {
            RealScanner s;
            std::size_t at = 0;
            while (at < text.size()) {
                const std::size_t n = split == 0 ? 1 : 1 + r() % (text.size() - at);
                s.Feed(std::string_view(text).substr(at, n));
                if (r() % 4 == 0) s.Feed({});
                at += n;
            }
            std::optional<float> got;
            try {
                got = s.Finish();
            } catch (const FloatOverflow&) {
            }
            ASSERT_TRUE(SameResult(whole, got)) << "split " << split;
        }
    }
}

} // namespace
} // namespace pv

namespace pv {
namespace {

// The readers convert whole lines of the common shapes without the general scanners; where
// they do, the result must be the very one the general conversion gives.
TEST(FastConversions, AgreeWithTheGeneralConversions) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "+0",
                                      "0.0",
                                      "-0.0",
                                      ".5",
                                      "-.5",
                                      "5.",
                                      "1.23456",
                                      "  -12.5",
                                      "007",
                                      "123456789",
                                      "1234567890",
                                      "-999999999",
                                      "0.1",
                                      "0.3",
                                      "3.4028235",
                                      "340282350000000000000",
                                      "9999999999999999999",
                                      "99999999999999999999",
                                      "0.000000000000000000000000001",
                                      "0.0000000000000000000000000001",
                                      "1.000000000000000000000000000",
                                      "16777217",
                                      "0.30000001192092896",
                                      "1e5",
                                      "1.5 ",
                                      "3,5",
                                      "",
                                      " ",
                                      "-",
                                      ".",
                                      "+",
                                      "1..2",
                                      "$A"};
    std::mt19937 random(17);
    const std::string alphabet = " -+.0123456789";
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 24, ' ');
        for (char& c : text)
            c = random() % 4 == 0 ? alphabet[random() % alphabet.size()]
                                  : static_cast<char>('0' + random() % 10);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE("'" + text + "'");
        float fast = 0;
        if (ScanReal(text, fast)) {
            const float general = DxfTextToSingle(text);
            EXPECT_EQ(test::Bits(fast), test::Bits(general));
        }
        std::int32_t code = 0, general = 0;
        if (ScanCode(text, code)) {
            ASSERT_TRUE(TryTextToInt(text, general));
            EXPECT_EQ(code, general);
        }
    }
    // Texts next to points halfway between two floats, where a quotient in double precision
    // could round the other way than the one in long double.
    std::vector<std::string> nearHalfway;
    for (int i = 0; i < 20000; ++i) {
        const float f = std::ldexp(1.0f + static_cast<float>(random() % 8388608) / 8388608.0f,
                                   static_cast<int>(random() % 60) - 30);
        const long double half = (static_cast<long double>(f) + std::nextafter(f, INFINITY)) / 2;
        char text[64];
        std::snprintf(text, sizeof text, "%.*Lf", static_cast<int>(random() % 20) + 1, half);
        nearHalfway.push_back(text);
        std::snprintf(text, sizeof text, "%.*Lg", static_cast<int>(random() % 4) + 16, half);
        if (std::string(text).find('e') == std::string::npos) nearHalfway.push_back(text);
    }
    for (const std::string& text : nearHalfway) {
        float fast = 0;
        if (ScanReal(text, fast)) {
            EXPECT_EQ(test::Bits(fast), test::Bits(DxfTextToSingle(text))) << text;
        }
    }

    // The shapes that files hold take the fast way.
    float value = 0;
    std::int32_t code = 0;
    for (const char* text : {"1.23456", "-0.5", "  12", "0", "100.000001"})
        EXPECT_TRUE(ScanReal(text, value)) << text;
    for (const char* text : {"0", " 10", "330", "-1"})
        EXPECT_TRUE(ScanCode(text, code)) << text;
}

} // namespace
} // namespace pv
