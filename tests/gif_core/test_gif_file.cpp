// The file writer on plain descriptions of GIF files: each block's bytes,
// the size it reports, and whole files read back by giflib.
#include "gif/GifFile.h"
#include "gif/Lzw.h"
#include "tests/support/GifDecode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using gif::TGifBlockLabel;
using gif::TGifExtensionBlock;
using gif::TGifFileData;
using gif::TGifFrameData;
using giftest::Bytes;

// Writes the description into a memory stream and returns its bytes. Each call also checks that
// GifFileSize predicts exactly the number of bytes WriteGifFile produced, so every case below
// tests both functions.
Bytes Write(const TGifFileData& file) {
    platform::TMemoryStream stream;
    gif::WriteGifFile(stream, file);
    EXPECT_EQ(gif::GifFileSize(file), stream.ByteSize());
    return Bytes(stream.Memory(), stream.Memory() + stream.ByteSize());
}

// Joins the byte pieces in order, so each expected file is built from the shared header,
// descriptor and image data plus the bytes that case changes.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Image data as it would follow a descriptor; the writer copies it as it stands.
const Bytes kImageData = {0x02, 0x02, 0x44, 0x01, 0x00};

// A one-frame file with no tables, 3 x 1 pixels.
TGifFileData Plain() {
    TGifFileData file;
    file.ScreenWidth = 3;
    file.ScreenHeight = 1;
    TGifFrameData frame;
    frame.Width = 3;
    frame.Height = 1;
    // Every case expects these same bytes unchanged right after the frame's descriptor.
    frame.ImageData = kImageData;
    file.Frames.push_back(frame);
    return file;
}

// GIF87a, then width 3 and height 1 as little-endian pairs, then the flag byte, background index
// and aspect, all 0, so there is no global table.
const Bytes kPlainHeader = {'G', 'I', 'F', '8', '7', 'a', 3, 0, 1, 0, 0, 0, 0};
// The image separator 0x2C, left and top as 0, width 3, height 1, and a flag byte of 0: no local
// table and not interlaced.
const Bytes kPlainDescriptor = {0x2C, 0, 0, 0, 0, 3, 0, 1, 0, 0};

TEST(GifFile, EachPartOfTheDescriptionGivesItsBytes) {
    struct Case {
        const char* Name;
        // Change edits a fresh copy of Plain() before that copy is written and compared.
        std::function<void(TGifFileData&)> Change;
        Bytes Expected;
    };
    // 300 characters, more than the 255 that one sub-block can hold.
    const std::string long300(300, 'x');
    const Case cases[] = {
        {"plain file", [](TGifFileData&) {},
         Concat({kPlainHeader, kPlainDescriptor, kImageData, {0x3B}})},
        {"version 89a and signature alone", [](TGifFileData& f) { f.Version = 2; },
         Concat({{'G', 'I', 'F', '8', '9', 'a', 3, 0, 1, 0, 0, 0, 0},
                 kPlainDescriptor,
                 kImageData,
                 {0x3B}})},
        {"version 0 writes the signature alone", [](TGifFileData& f) { f.Version = 0; },
         Concat({{'G', 'I', 'F', 3, 0, 1, 0, 0, 0, 0}, kPlainDescriptor, kImageData, {0x3B}})},
        {"screen fields little-endian, global table of two entries",
         [](TGifFileData& f) {
             // 0x0201 is written low byte first as 1, 2, and 0x0403 as 3, 4.
             f.ScreenWidth = 0x0201;
             f.ScreenHeight = 0x0403;
             // The top bit announces a global table, and size bits of 0 give 2 entries, matching
             // EntryCount. The six colour bytes follow the screen fields directly.
             f.ScreenFlags = 0x80;
             f.BackgroundIndex = 1;
             f.PixelAspect = 49;
             f.GlobalTable.EntryCount = 2;
             f.GlobalTable.Entries[0] = {1, 2, 3};
             f.GlobalTable.Entries[1] = {4, 5, 6};
         },
         Concat({{'G', 'I', 'F', '8', '7', 'a', 1, 2, 3, 4, 0x80, 1, 49, 1, 2, 3, 4, 5, 6},
                 kPlainDescriptor,
                 kImageData,
                 {0x3B}})},
        {"frame position, interlace and a local table of 4 entries, 2 bits",
         [](TGifFileData& f) {
             // The expected flag byte 0xC1 is 0x80 for the local table, plus 0x40 for interlacing,
             // plus 1 for two bits (2^(1+1) = 4 entries). The 12 table bytes follow: entries 0 to
             // 2 are zero and entry 3 gives 9, 8, 7.
             TGifFrameData& frame = f.Frames[0];
             frame.Left = 0x0102;
             frame.Top = 7;
             frame.Interlaced = true;
             frame.HasLocalTable = true;
             frame.LocalTableBits = 2;
             frame.LocalTable.EntryCount = 4;
             frame.LocalTable.Entries[3] = {9, 8, 7};
         },
         Concat({kPlainHeader,
                 {0x2C, 2, 1, 7, 0, 3, 0, 1, 0, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 8, 7},
                 kImageData,
                 {0x3B}})},
        {"graphic control block: fixed part only",
         [](TGifFileData& f) {
             // With the flag false, only the fixed bytes follow 0xF9, with no sub-blocks and no
             // terminator.
             f.Frames[0].Extensions.push_back(
                 {TGifBlockLabel::GraphicControl, {4, 0x09, 0x19, 0, 2, 0}, false, {}});
         },
         Concat({kPlainHeader,
                 {0x21, 0xF9, 4, 0x09, 0x19, 0, 2, 0},
                 kPlainDescriptor,
                 kImageData,
                 {0x3B}})},
        {"comment block: empty texts write nothing, long ones are cut",
         [&](TGifFileData& f) {
             // "hi" becomes one 2-byte sub-block and the empty text adds none. The 300-character
             // text is cut to one 255-byte sub-block rather than split, and a single 0 ends the
             // block.
             f.Frames[0].Extensions.push_back(
                 {TGifBlockLabel::Comment, {}, true, {"hi", "", long300}});
         },
         Concat({kPlainHeader,
                 {0x21, 0xFE, 2, 'h', 'i', 0xFF},
                 Bytes(255, 'x'),
                 {0},
                 kPlainDescriptor,
                 kImageData,
                 {0x3B}})},
        {"application block without texts keeps its terminator",
         [](TGifFileData& f) {
             // The flag is true but there are no texts, so only the 0 terminator follows the fixed
             // bytes.
             f.Frames[0].Extensions.push_back(
                 {TGifBlockLabel::Application, {3, 'a', 'b', 'c'}, true, {}});
         },
         Concat({kPlainHeader,
                 {0x21, 0xFF, 3, 'a', 'b', 'c', 0},
                 kPlainDescriptor,
                 kImageData,
                 {0x3B}})},
        {"plain text block",
         [](TGifFileData& f) {
             f.Frames[0].Extensions.push_back({TGifBlockLabel::PlainText, {1, 5}, true, {"t"}});
         },
         Concat(
             {kPlainHeader, {0x21, 0x01, 1, 5, 1, 't', 0}, kPlainDescriptor, kImageData, {0x3B}})},
        {"looping block after the global table",
         [](TGifFileData& f) {
             // Looping adds a NETSCAPE2.0 application block right after the header, since this
             // file has no global table. Its 3-byte sub-block holds 1 and then the loop count
             // little-endian, so 0x0102 is written as 2, 1.
             f.Looping = true;
             f.LoopCount = 0x0102;
         },
         Concat({kPlainHeader,
                 {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 2,
                  1, 0},
                 kPlainDescriptor,
                 kImageData,
                 {0x3B}})},
        {"comments before the trailer",
         [](TGifFileData& f) {
             // All file comments share one comment block, placed after the last frame's data and
             // before 0x3B. The empty text adds no sub-block.
             f.Comments = {"ab", ""};
         },
         Concat({kPlainHeader, kPlainDescriptor, kImageData, {0x21, 0xFE, 2, 'a', 'b', 0, 0x3B}})},
        {"no frames", [](TGifFileData& f) { f.Frames.clear(); }, Concat({kPlainHeader, {0x3B}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a new Plain(), so no change carries over to the next case.
        TGifFileData file = Plain();
        c.Change(file);
        EXPECT_EQ(Write(file), c.Expected);
    }
}

TEST(GifFile, FramesFromTheEncoderReadBackWithGiflib) {
    // Two frames of 5 x 3 with a global table and a local one, the second
    // interlaced; giflib must give back every pixel.
    gif::TIndexedPicture picture;
    // Pixel values alternate 0 and 1 like a checkerboard, so one bit per pixel is enough.
    picture.Allocate(5, 3);
    picture.BitsPerPixel = 1;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            picture.MutableRow(y)[x] = static_cast<std::uint8_t>((x + y) % 2);
        }
    }
    platform::TMemoryStream first;
    platform::TMemoryStream second;
    // The third argument selects interlaced row order. Only the second frame is encoded that way
    // and marked Interlaced, so giflib has to read both orders.
    gif::LzwEncode(first, picture, false, {});
    gif::LzwEncode(second, picture, true, {});

    TGifFileData file;
    file.Version = 2;
    file.ScreenWidth = 5;
    file.ScreenHeight = 3;
    // The global table flag with size bits 0 gives two entries: red at index 0 and blue at index
    // 1.
    file.ScreenFlags = 0x80;
    file.GlobalTable.EntryCount = 2;
    file.GlobalTable.Entries[0] = {255, 0, 0};
    file.GlobalTable.Entries[1] = {0, 0, 255};
    for (platform::TMemoryStream* data : {&first, &second}) {
        TGifFrameData frame;
        frame.Width = 5;
        frame.Height = 3;
        frame.Interlaced = data == &second;
        frame.HasLocalTable = data == &second;
        // Both frames copy the global colours as their local table, but only the second has
        // HasLocalTable set.
        frame.LocalTable = file.GlobalTable;
        frame.ImageData = {data->Memory(), data->ByteSize()};
        file.Frames.push_back(frame);
    }
    // The comment goes after the frames, so giflib must also read past a comment block before the
    // trailer.
    file.Comments = {"made by the tests"};

    const giftest::TDecoded decoded = giftest::DecodeGif(Write(file));
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(decoded.ImageCount, 2);
    EXPECT_EQ(decoded.GlobalColors, (std::vector<std::uint32_t>{0xFF0000, 0x0000FF}));
    ASSERT_EQ(decoded.Pixels.size(), 15u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // An even x + y is index 0 and so red (0xFF0000); an odd one is blue.
            EXPECT_EQ(decoded.Pixels[static_cast<std::size_t>(y * 5 + x)],
                      (x + y) % 2 == 0 ? 0xFF0000u : 0x0000FFu);
        }
    }
}

} // namespace
