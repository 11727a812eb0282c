// Writes the About box picture (88 x 72 baseline JPEG of a red cube, a green cone and a blue
// sphere on white) and the program icon (the same solids on a transparent ground, PNG).
//   about_picture --jpeg <file> [--png <file> [--png-size <n>]]
#include "image_write.h"
#include "raytrace.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    std::string jpegPath, pngPath;
    int pngSize = 128;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--jpeg")
            jpegPath = argv[i + 1];
        else if (option == "--png")
            pngPath = argv[i + 1];
        else if (option == "--png-size")
            pngSize = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (jpegPath.empty() && pngPath.empty()) {
        std::fprintf(stderr,
                     "usage: about_picture --jpeg <file> [--png <file> [--png-size <n>]]\n");
        return 2;
    }
    std::string error;
    if (!jpegPath.empty()) {
        const about::Picture picture = about::RenderSolids(88, 72, 6);
        if (!about::WriteJpeg(jpegPath, picture.Width, picture.Height, about::OnWhite(picture), 92,
                              error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    if (!pngPath.empty()) {
        if (pngSize < 16 || pngSize > 1024) {
            std::fprintf(stderr, "--png-size must lie from 16 to 1024\n");
            return 2;
        }
        const about::Picture picture = about::RenderSolids(pngSize, pngSize, 4);
        if (!about::WritePng(pngPath, picture.Width, picture.Height, picture.Rgba, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
