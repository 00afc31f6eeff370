// bmp2gif IN OUT.gif: writes a BMP or binary PPM picture as a GIF file, the way
// the Save command writes a chart: the bitmap is assigned to a TGIFImage, which
// is then saved to the file. The file goes into place whole, by a rename; as
// cp and dd do, the tool waits for it to reach the disk only when asked
// (--sync). Exit status 0 on success; on failure a one-line message on
// standard error, status 1 (2 for wrong arguments), and no file.
// A fault in reading names the input file, a fault in writing the output file.
// An interrupting signal leaves no temporary file behind.
// --help and --version print to standard output and exit 0; "--" ends the
// options, for a file name that starts with '-'.
#include "gif/GifImage.h"
#include "platform/AtomicFileSet.h"
#include "platform/Messages.h"
#include "platform/TextEncoding.h"
#include "tools/bmp2gif/ImageFile.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kHelp =
    "Usage: bmp2gif [OPTION]... IN OUT.gif\n"
    "Write the picture IN as the GIF file OUT.gif, the way milman saves a chart.\n"
    "IN is a BMP file (1, 4, 8, 24 or 32 bits per pixel, uncompressed) or a binary\n"
    "PPM file (P6, maximum value 255).\n"
    "OUT.gif goes into place whole or not at all. Like cp, bmp2gif does not wait\n"
    "for it to reach the disk unless asked to with --sync.\n"
    "\n"
    "      --sync     get OUT.gif's data and its folder entry onto the disk\n"
    "                 before exiting\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "      --         end the options (for a file name that starts with '-')\n"
    "\n"
    "Exit status: 0 on success, 1 when IN cannot be read or OUT.gif cannot be\n"
    "written (a one-line message, and no output file), 2 for wrong arguments.\n"
    "\n"
    "Example: bmp2gif chart.bmp chart.gif\n";

// One message line on standard error. A control character (of a file name,
// say) shows as "\xHH": it can neither retitle the terminal nor hide the rest
// of the line.
void Message(const std::string& text) {
    std::fprintf(stderr, "bmp2gif: %s\n", platform::EscapeForTerminal(text).c_str());
}

int UsageError(const std::string& message) {
    Message(message);
    std::fputs("Try 'bmp2gif --help' for more information.\n", stderr);
    return 2;
}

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
    Message(message);
    return 1;
}

// Text for standard output: status 0, or 1 with the system's reason when it
// could not all be written (a full disk, say).
int Print(const char* text) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) {
        return 0;
    }
    const int error = errno;
    std::fprintf(stderr, "bmp2gif: standard output: %s\n",
                 platform::SystemErrorText(error).c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    platform::SetRecoveryNotes([](const std::string& note) { Message(note); });
    std::vector<std::string> files;
    bool optionsEnded = false;
    platform::TDurability durability = platform::TDurability::Unsynced;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            files.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--sync") {
            durability = platform::TDurability::Synced;
        } else if (argument == "--help") {
            return Print(kHelp);
        } else if (argument == "--version") {
            return Print("bmp2gif (Milman) " MILMAN_VERSION "\n");
        } else {
            return UsageError("unrecognized option '" + std::string(argument) + "'");
        }
    }
    if (files.size() != 2) {
        return UsageError(files.empty() ? "missing file operands"
                                        : "takes two files, IN and OUT.gif, not " +
                                              std::to_string(files.size()));
    }
    const std::string& inputPath = files[0];
    const std::string& outputPath = files[1];
    std::unique_ptr<tools::TImageFile> input;
    try {
        input = std::make_unique<tools::TImageFile>(inputPath);
    } catch (const std::exception& e) {
        return Fail(inputPath, e);
    }
    try {
        gif::TGIFImage image;
        if (const gif::TPixelRows* rows = input->TrueColorRows()) {
            image.AssignRows(*rows); // read where they lie in the file
        } else {
            image.Assign(input->ToBitmap().get());
        }
        platform::WriteFileAtomically(
            outputPath, [&image](platform::TStream& stream) { image.SaveToStream(stream); },
            durability);
    } catch (const std::exception& e) {
        return Fail(outputPath, e);
    }
    return 0;
}
