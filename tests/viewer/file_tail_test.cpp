// Whether a file ends as a complete DXF file does, in text and in binary form.
#include "viewer/file_tail.h"

#include "model_files.h"

#include <gtest/gtest.h>

#include <string>

namespace pv::test {
namespace {

// Each case passes the length of the very text it wrote, so the size agrees and only the ending
// decides the answer.
TEST(FileTailTest, TheLastPairIsCodeZeroWithEof) {
    struct TCase {
        const char* Name;
        std::string Text;
        bool Ends;
    };
    const std::string body = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n";
    // The explicit length 22 keeps the closing NUL: 18 characters, CR LF, 0x1A and NUL. Without it
    // the string would stop before that NUL. The binary tails are counted for the same reason: 16
    // bytes are a two-byte code, SECTION and its NUL, another two-byte code, then EOF and its NUL.
    const std::string binaryHead("AutoCAD Binary DXF\r\n\x1a\0", 22);
    const TCase cases[] = {
        {"CR LF", body + "0\r\nEOF\r\n", true},
        {"LF, no last line end", body + "  0\nEOF", true},
        {"blanks, empty lines and Ctrl-Z after", body + "0\r\n EOF \r\n\r\n\x1a", true},
        {"lower case", body + "0\r\neof\r\n", false},
        {"EOF under another code", body + "9\r\nEOF\r\n", false},
        {"cut after ENDSEC", body, false},
        {"cut inside the last pair", body + "0\r\nEO", false},
        {"empty", "", false},
        {"EOF alone", "EOF\r\n", false},
        {"binary", binaryHead + std::string("\0\0SECTION\0\0\0EOF\0", 16), true},
        {"binary, one-byte code", binaryHead + std::string("\0EOF\0", 5), true},
        {"binary, cut", binaryHead + std::string("\0\0EO", 4), false},
    };
    TempFolder folder;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one file name, so each has to be checked before the next is written.
        const std::string file = folder.Write("model.dxf", c.Text);
        EXPECT_EQ(FileEndsWithEof(file, c.Text.size()), c.Ends);
    }
}

// The size tells a file that changed after it was read, whatever it ends with now.
TEST(FileTailTest, AFileOfAnotherSizeOrNoneDoesNotEnd) {
    TempFolder folder;
    const std::string text = "0\r\nEOF\r\n";
    const std::string file = folder.Write("model.dxf", text);
    EXPECT_TRUE(FileEndsWithEof(file, text.size()));
    // The file still ends with EOF, but 7 is not its length of 8, which is enough for a no.
    EXPECT_FALSE(FileEndsWithEof(file, text.size() - 1));
    EXPECT_FALSE(FileEndsWithEof(folder.Path("missing.dxf"), 0));
    EXPECT_FALSE(FileEndsWithEof(folder.Path(""), 0));
}

} // namespace
} // namespace pv::test
