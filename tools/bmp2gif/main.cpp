// bmp2gif IN OUT.gif: writes a BMP or binary PPM picture as a GIF file, the way
// the Save command writes a chart: the bitmap is assigned to a TGIFImage, which
// is then saved to the file. Exit status 0 on success; on failure a one-line
// message on standard error, status 1 (2 for wrong arguments), and no file.
// A fault in reading names the input file, a fault in writing the output file.
// An interrupting signal leaves no temporary file behind.
#include "gif/GifImage.h"
#include "platform/Streams.h"
#include "tools/bmp2gif/ImageFile.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

int Fail(const std::string& file, const std::exception& e) {
    std::string message = e.what();
    for (char& c : message) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    // The file system's messages name the file themselves.
    if (message.find(file) == std::string::npos) {
        message = file + ": " + message;
    }
    std::fprintf(stderr, "bmp2gif: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bmp2gif IN OUT.gif\n");
        return 2;
    }
    platform::InstallWriteSignalHandling();
    std::unique_ptr<tools::TImageFile> input;
    try {
        input = std::make_unique<tools::TImageFile>(argv[1]);
    } catch (const std::exception& e) {
        return Fail(argv[1], e);
    }
    try {
        gif::TGIFImage image;
        if (const gif::TPixelRows* rows = input->TrueColorRows()) {
            image.AssignRows(*rows); // read where they lie in the file
        } else {
            image.Assign(input->ToBitmap().get());
        }
        image.SaveToFile(argv[2]);
    } catch (const std::exception& e) {
        return Fail(argv[2], e);
    }
    return 0;
}
