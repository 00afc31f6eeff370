// The GIF image model and the bitmap import: frames, versions, the logical
// screen, shared records, colour tables and the control block.
#include "GifTestSupport.h"

#include "gif/GifMessages.h"
#include "gif/ModelReduceBitmap.h"
#include "platform/Exceptions.h"

using namespace giftest;
using gif::TGIFFrame;
using gif::TGIFImage;
using platform::TBitmap;
using platform::TPixelFormat;

// A new image starts with no frames and zero sizes. ActiveFrameIndex is -1, so no frame is active.
// LoopCount is 1 with looping off, and FormatVersion is 0. Transparent() is false because no frame
// exists to carry a transparency colour.
TEST(GifModel, NewImage) {
    TGIFImage image;
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.FrameCount(), 0);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.LogicalScreenWidth(), 0);
    EXPECT_EQ(image.LogicalScreenHeight(), 0);
    EXPECT_EQ(image.ActiveFrameIndex, -1);
    EXPECT_EQ(image.ScreenBackColor, platform::clNone);
    EXPECT_EQ(image.LoopCount, 1);
    EXPECT_FALSE(image.LoopEnabled);
    EXPECT_EQ(image.FormatVersion, 0);
    EXPECT_FALSE(image.Transparent()) << "transparent only when a frame has a transparency colour";
}

// Each AppendFrame returns the new frame's index, makes it the active frame and raises
// FormatVersion by one. Width and Height follow the active frame, here 2 x 5. The logical screen
// takes the largest of each dimension over all frames: width max(4, 2) = 4 and height max(3, 5) =
// 5.
TEST(GifModel, AppendFrameIndexesAndVersions) {
    TBitmap a(4, 3);
    TBitmap b(2, 5);
    TGIFImage image;
    EXPECT_EQ(image.AppendFrame(&a), 0);
    EXPECT_EQ(image.FormatVersion, 1);
    EXPECT_EQ(image.ActiveFrameIndex, 0);
    EXPECT_EQ(image.AppendFrame(&b), 1);
    EXPECT_EQ(image.FormatVersion, 2);
    EXPECT_EQ(image.ActiveFrameIndex, 1);
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.Height(), 5);
    EXPECT_EQ(image.LogicalScreenWidth(), 4);
    EXPECT_EQ(image.LogicalScreenHeight(), 5);
}

TEST(GifModel, AssignBitmapReplacesEverything) {
    TBitmap first(4, 3);
    TBitmap second(7, 2);
    TGIFImage image;
    int changes = 0;
    // The handler counts OnChange calls: each Assign below fires it once, so two Assigns give 2.
    image.SetOnChange([&](platform::TGraphic&) { ++changes; });
    image.Assign(&first);
    // Saving fills the first shared record. The later pointer and empty-table checks then show
    // that the second Assign replaced that record instead of reusing it.
    SaveToBytes(image);
    const auto firstGlobal = image.SharedData.Get();
    image.Assign(&second);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(image.FormatVersion, 1);
    EXPECT_NE(image.SharedData.Get(), firstGlobal);
    EXPECT_EQ(image.SharedData->GlobalColorTable.EntryCount, 0);
    EXPECT_EQ(image.LogicalScreenWidth(), 7);
    EXPECT_EQ(image.LogicalScreenHeight(), 2);
    const TDecoded decoded = DecodeGif(SaveToBytes(image));
    ASSERT_TRUE(decoded.Ok);
    EXPECT_EQ(decoded.Width, 7);
}

// FitScreenToFrames sets the screen width to ImageLeft plus the frame width, cut to 16 bits. For
// example, 10 + 100 = 110, but 10 + 65530 = 65540, and 65540 & 0xFFFF = 4.
TEST(GifModel, FitScreenToFramesKeepsLow16Bits) {
    TBitmap narrow(100, 1);
    TGIFImage image;
    image.AppendFrame(&narrow);
    image.FrameAt(0).ImageLeft = 10;
    image.FitScreenToFrames();
    EXPECT_EQ(image.LogicalScreenWidth(), 110);

    TBitmap wide(65530, 1);
    image.Assign(&wide);
    image.FrameAt(0).ImageLeft = 10;
    image.FitScreenToFrames();
    EXPECT_EQ(image.LogicalScreenWidth(), 4);
}

// The shared item keeps the full pixel width of 70000. After the save, the logical screen field
// holds only the low 16 bits, 70000 - 65536 = 4464.
TEST(GifModel, WideBitmapKeepsItsWidthInTheFrame) {
    TBitmap wide(70000, 1);
    TGIFImage image;
    image.Assign(&wide);
    SaveToBytes(image);
    EXPECT_EQ(image.FrameAt(0).SharedItem->PixelWidth, 70000);
    EXPECT_EQ(image.LogicalScreenWidth(), 70000 & 0xFFFF);
}

// SetWidth and SetHeight throw SGIFCannotResize even when the value passed equals the current
// size. The loop calls each setter through a member-function pointer.
TEST(GifModel, SizeCannotBeSet) {
    TBitmap bitmap(4, 3);
    TGIFImage image;
    image.Assign(&bitmap);
    for (auto set : {&TGIFImage::SetWidth, &TGIFImage::SetHeight}) {
        try {
            (image.*set)(image.Width());
            ADD_FAILURE() << "no failure";
        } catch (const platform::EInvalidGraphicOperation& e) {
            EXPECT_STREQ(e.what(), gif::GifMessage(gif::SGIFCannotResize));
        }
    }
}

// Assigning one TGIFImage to another shares the shared record and each frame's item by pointer
// instead of copying them. The reference count then goes to 2, and destroying the source drops it
// to 1. The record keeps its comment line, so the copy still writes the same bytes as the source
// did.
TEST(GifModel, SharedRecordsOutliveTheOtherHolder) {
    std::mt19937 random(7);
    auto bitmap = RandomBitmap(9, 5, RandomColors(6, random), random);
    auto source = std::make_unique<TGIFImage>();
    source->Assign(bitmap.get());
    source->SharedData->CommentLines.Add("kept");
    // The bytes are taken before copying, so they are the reference that the copy must reproduce
    // after the source is gone.
    const Bytes expected = SaveToBytes(*source);

    TGIFImage copy;
    copy.Assign(source.get());
    EXPECT_TRUE(copy.Equals(*source));
    EXPECT_EQ(copy.SharedData.Get(), source->SharedData.Get());
    EXPECT_EQ(copy.FrameAt(0).SharedItem.Get(), source->FrameAt(0).SharedItem.Get());
    EXPECT_EQ(copy.SharedData->RefCount(), 2);
    source.reset();
    EXPECT_EQ(copy.SharedData->RefCount(), 1);
    EXPECT_EQ(copy.SharedData->CommentLines.Count(), 1u);
    EXPECT_EQ(SaveToBytes(copy), expected);

    // Assigning a single frame shares that frame's item but builds a new shared record. The new
    // record has a 256-entry global table and no comment lines, so the image differs from the
    // copy.
    TGIFImage fromFrame;
    fromFrame.Assign(&copy.FrameAt(0));
    EXPECT_FALSE(fromFrame.Equals(copy));
    EXPECT_EQ(fromFrame.FrameAt(0).SharedItem.Get(), copy.FrameAt(0).SharedItem.Get());
    EXPECT_EQ(fromFrame.SharedData->GlobalColorTable.EntryCount, 256);
    EXPECT_EQ(fromFrame.SharedData->CommentLines.Count(), 0u);
}

// IndexOfColor returns the first matching index below EntryCount. Here (1, 2, 3) is found at 3
// before the duplicate at 7. Entry 0 was never set and matches black. A system colour is resolved
// to its RGB value before the search, which finds entry 5. A colour found only at or beyond
// EntryCount, a colour in no entry, and clNone all give -1.
TEST(GifModel, IndexOfColorAndBitsForColorCount) {
    gif::ColorTable table;
    table.EntryCount = 8;
    table.Entries[3] = {1, 2, 3};
    table.Entries[7] = {1, 2, 3};
    table.Entries[5] = {240, 240, 240};
    EXPECT_EQ(gif::IndexOfColor(table, platform::RGBColor(1, 2, 3)), 3);
    EXPECT_EQ(gif::IndexOfColor(table, platform::RGBColor(0, 0, 0)), 0);
    EXPECT_EQ(gif::IndexOfColor(table, platform::RGBColor(9, 9, 9)), -1);
    EXPECT_EQ(gif::IndexOfColor(table, platform::kSystemColorFlag + 15), 5) << "button face";
    table.EntryCount = 3;
    EXPECT_EQ(gif::IndexOfColor(table, platform::RGBColor(1, 2, 3)), -1) << "beyond EntryCount";
    EXPECT_EQ(gif::IndexOfColor(table, platform::clNone), -1);

    // BitsForColorCount gives log2 of the count for each power of two from 2 to 256. Counts of 0
    // and 1, counts that are not powers of two, and counts above 256 throw.
    for (int bits = 1; bits <= 8; ++bits) {
        EXPECT_EQ(gif::BitsForColorCount(1 << bits), bits);
    }
    for (int bad : {0, 1, 3, 255, 257, 512}) {
        EXPECT_THROW(gif::BitsForColorCount(bad), platform::EInvalidGraphicOperation) << bad;
    }
}

// While the delay and transparency fields hold defaults, SyncControlExtension creates no block and
// the version stays 1. Once a field differs, a single control block is added and FormatVersion
// rises to 2.
TEST(GifModel, ControlBlockFollowsTheFrameFields) {
    TBitmap bitmap(2, 2);
    TGIFImage image;
    image.Assign(&bitmap);
    TGIFFrame& frame = image.FrameAt(0);
    frame.SyncControlExtension();
    EXPECT_FALSE(frame.ExtensionList);
    EXPECT_EQ(image.FormatVersion, 1);

    frame.DelayMs = 155;
    frame.TransparencyColor = 0x123456;
    // The delay is stored in hundredths of a second: 155 ms gives 15. The colour 0x123456 is in no
    // table entry, so the transparency flag, bit 0 of FixedBlock[1], stays clear.
    frame.SyncControlExtension();
    ASSERT_TRUE(frame.ExtensionList);
    ASSERT_EQ(frame.ExtensionList->size(), 1u);
    // The reference is kept so that the last check can show the same block being rewritten in
    // place after the fields return to defaults.
    const gif::TExtension& block = *frame.ExtensionList->front();
    EXPECT_EQ(block.FixedBlock[2], 15);
    EXPECT_EQ(block.FixedBlock[1] & 1, 0);
    EXPECT_EQ(image.FormatVersion, 2);

    // Back to defaults: the block stays and is refreshed.
    frame.DelayMs = 0;
    frame.TransparencyColor = platform::clNone;
    frame.SyncControlExtension();
    ASSERT_EQ(frame.ExtensionList->size(), 1u);
    EXPECT_EQ(block.FixedBlock[2], 0);
}

// An indexed bitmap's palette is copied into the frame table at its full size, with the bitmap's
// bit depth. Entry i has blue i, green 255 - i and red 7, so entry 1 reads blue 1 and green 254.
TEST(GifModel, IndexedBitmapsKeepTheirPalettes) {
    struct TCase {
        TPixelFormat Format;
        int Colors;
        int Bits;
        std::uint8_t MinimumCodeSize;
    };
    for (const TCase c :
         {TCase{TPixelFormat::pf1bit, 2, 1, 2}, TCase{TPixelFormat::pf4bit, 16, 4, 4},
          TCase{TPixelFormat::pf8bit, 256, 8, 8}}) {
        SCOPED_TRACE(c.Bits);
        TBitmap bitmap(5, 3, c.Format);
        std::vector<platform::TRGBQuad> palette(static_cast<std::size_t>(c.Colors));
        for (int i = 0; i < c.Colors; ++i) {
            palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 0};
        }
        bitmap.SetPalette(palette);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                // Each pixel takes palette entry (x + 2y) mod Colors, so several entries are used
                // even for 1 bit.
                const auto& q = palette[static_cast<std::size_t>((x + 2 * y) % c.Colors)];
                bitmap.SetPixel(x, y, platform::RGBColor(q.Red, q.Green, q.Blue));
            }
        }
        TGIFImage image;
        image.Assign(&bitmap);
        const Bytes file = SaveToBytes(image);
        const gif::TGIFItem& item = *image.FrameAt(0).SharedItem;
        EXPECT_EQ(item.FrameColorTable.EntryCount, c.Colors);
        EXPECT_EQ(item.BitDepth, c.Bits);
        EXPECT_EQ(item.FrameColorTable.Entries[1].Blue, 1);
        EXPECT_EQ(item.FrameColorTable.Entries[1].Green, 254);
        // Byte 10 is the screen's packed field: 0x80 for the global table, then bits - 1 for both
        // the colour resolution and the table size. For 4 bits this gives 0x80 | 0x30 | 0x03 =
        // 0xB3.
        EXPECT_EQ(file[10], 0x80 | ((c.Bits - 1) << 4) | (c.Bits - 1));
        // This offset skips the 13-byte header, the colour table and the 10-byte image descriptor.
        // For 1 bit it is 13 + 6 + 10 = 29. The byte there is the minimum code size, which is 2
        // for 1 bit.
        EXPECT_EQ(file[13 + 3 * c.Colors + 10], c.MinimumCodeSize);
        const TDecoded decoded = DecodeGif(file);
        ASSERT_TRUE(decoded.Ok) << decoded.Error;
        EXPECT_EQ(decoded.Pixels, PixelsOf(bitmap));
    }
}

TEST(GifModel, TrueColourFramesAreReducedByPopularity) {
    // Three red pixels and one blue: by popularity red takes slot 0 and blue
    // slot 1, and the slots no colour needs are mid-grey.
    TBitmap bitmap(4, 1);
    bitmap.Fill(platform::RGBColor(255, 0, 0));
    bitmap.SetPixel(0, 0, platform::RGBColor(0, 0, 255));
    TGIFImage image;
    image.Assign(&bitmap);
    const Bytes file = SaveToBytes(image);
    // The first four table entries as RGB triples: red, blue, then mid-grey filler.
    const Bytes table = {255, 0, 0, 0, 0, 255, 128, 128, 128, 128, 128, 128};
    EXPECT_EQ(Bytes(file.begin() + 13, file.begin() + 25), table);
    const TDecoded decoded = DecodeGif(file);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(decoded.Pixels, PixelsOf(bitmap));
}

// Even when both frames hold the same colours, the first frame uses the global table and the
// second frame is given its own local table.
TEST(GifModel, SecondFrameGetsALocalTableEvenWhenEqual) {
    TBitmap bitmap(3, 3);
    bitmap.Fill(0x00FF00);
    TGIFImage image;
    image.AppendFrame(&bitmap);
    image.AppendFrame(&bitmap);
    const Bytes file = SaveToBytes(image);
    EXPECT_FALSE(image.FrameAt(0).HasLocalColorTable);
    EXPECT_TRUE(image.FrameAt(1).HasLocalColorTable);
    const TDecoded decoded = DecodeGif(file);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(decoded.ImageCount, 2);
}

// The bitmap's transparent colour is copied to the frame and makes the image transparent. Writing
// that colour needs a control block, so the header reads GIF89a.
TEST(GifModel, TransparentBitmapGivesAControlBlock) {
    TBitmap bitmap(2, 1);
    bitmap.SetPixel(0, 0, 0x0000FF);
    bitmap.SetPixel(1, 0, 0x00FF00);
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(0x00FF00);
    TGIFImage image;
    image.Assign(&bitmap);
    EXPECT_EQ(image.FrameAt(0).TransparencyColor, 0x00FF00u);
    EXPECT_TRUE(image.Transparent());
    const Bytes file = SaveToBytes(image);
    EXPECT_EQ(file[5], 'a');
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
    // Red and green are met once each: red first, so green is index 1.
    const Bytes expected = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00, 0x2C};
    // Offset 781 follows the 13-byte header and a 256-entry global table. The block carries packed
    // 0x01 (transparency flag), delay 0, index 1, and a terminator. The image descriptor 0x2C
    // comes next.
    EXPECT_EQ(Bytes(file.begin() + 781, file.begin() + 790), expected);
}

TEST(GifModel, FailedAssignLeavesTheImageUnchanged) {
    TBitmap bitmap(3, 2);
    TGIFImage image;
    image.Assign(&bitmap);
    gif::TExtension extension;
    try {
        // A TExtension is not a source that TGIFImage can take. The throw names both classes and
        // leaves the existing frame and size unchanged.
        image.Assign(&extension);
        ADD_FAILURE() << "no failure";
    } catch (const platform::EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TExtension to a TGIFImage");
    }
    EXPECT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(image.Width(), 3);
}

namespace {

// A graphic that no bitmap can copy: the frame draws it instead.
class TDot : public platform::TGraphic {
public:
    const char* ClassName() const override { return "TDot"; }
    void SaveToStream(platform::TStream&) override {}
    void LoadFromStream(platform::TStream&) override {}
    // Drawing at an offset of one leaves (0, 0) at the background colour, so the test can tell the
    // drawn pixel from the fill.
    void Draw(TBitmap& canvas, std::int32_t x, std::int32_t y) const override {
        canvas.SetPixel(x + 1, y + 1, platform::clBlack);
    }

protected:
    bool GetEmpty() const override { return false; }
    std::int32_t GetWidth() const override { return 3; }
    std::int32_t GetHeight() const override { return 2; }
    void DoSetWidth(std::int32_t) override {}
    void DoSetHeight(std::int32_t) override {}
};

} // namespace

// A graphic that cannot be copied into a bitmap is drawn onto a 3 x 2 bitmap filled with
// clFuchsia. Because the graphic is transparent, the frame takes clFuchsia as its transparency
// colour. Assign(nullptr) is accepted before the append.
TEST(GifModel, GraphicThatCannotBeCopiedIsDrawnOnMagenta) {
    TDot dot;
    dot.SetTransparent(true);
    TGIFImage image;
    image.Assign(nullptr);
    image.AppendFrame(&dot);
    const TGIFFrame& frame = image.FrameAt(0);
    ASSERT_TRUE(frame.SourceBitmap);
    EXPECT_EQ(frame.SourceBitmap->Width(), 3);
    EXPECT_EQ(frame.SourceBitmap->Pixel(0, 0), platform::clFuchsia);
    EXPECT_EQ(frame.SourceBitmap->Pixel(1, 1), platform::clBlack);
    EXPECT_EQ(frame.TransparencyColor, platform::clFuchsia);
}

// An empty bitmap still yields one frame and version 1. That frame has no source bitmap, and both
// the image and the screen stay empty.
TEST(GifModel, EmptyBitmapGivesAnEmptyImage) {
    TBitmap empty;
    TGIFImage image;
    image.Assign(&empty);
    EXPECT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(image.FormatVersion, 1);
    EXPECT_TRUE(image.Empty());
    EXPECT_FALSE(image.FrameAt(0).SourceBitmap);
    EXPECT_EQ(image.LogicalScreenWidth(), 0);
}

// ImportDib refuses the true-colour BMP stream with SGIFEncodeError. The frame keeps the same
// item, and that item still has no compressed data and an empty colour table.
TEST(GifModel, ImportDibRejectsTrueColourStreams) {
    TBitmap bitmap(2, 2);
    TGIFImage image;
    image.Assign(&bitmap);
    platform::TMemoryStream dib;
    bitmap.WriteBmp(dib);
    TGIFFrame& frame = image.FrameAt(0);
    const gif::TGIFItem* item = frame.SharedItem.Get();
    try {
        frame.ImportDib(dib);
        ADD_FAILURE() << "no failure";
    } catch (const platform::EInvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), gif::GifMessage(gif::SGIFEncodeError));
    }
    EXPECT_EQ(frame.SharedItem.Get(), item);
    EXPECT_FALSE(item->CompressedData);
    EXPECT_EQ(item->FrameColorTable.EntryCount, 0);
}

// ReduceBitmapToDIB checks for an empty bitmap first and throws EInvalidGraphic with the message
// shown.
TEST(GifModel, ReduceBitmapToDIBDecisionOrder) {
    using gif::ReduceBitmapToDIB;
    TBitmap empty;
    try {
        ReduceBitmapToDIB(empty, TPixelFormat::pf8bit, gif::rmPopularity);
        ADD_FAILURE() << "no failure";
    } catch (const platform::EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }

    // An 8-bit bitmap asked for 8 bits is its own BMP file image, unless grey
    // levels are asked for.
    TBitmap indexed(3, 2, TPixelFormat::pf8bit);
    indexed.SetPixel(1, 1, 0x0000FF);
    platform::TMemoryStream own;
    indexed.WriteBmp(own);
    // The returned stream is rewound to position 0, and its bytes equal the bitmap's own WriteBmp
    // output.
    const auto same = ReduceBitmapToDIB(indexed, TPixelFormat::pf8bit, gif::rmPopularity);
    EXPECT_EQ(same->Position(), 0);
    EXPECT_EQ(ToBytes(*same), ToBytes(own));
    const auto grey = ReduceBitmapToDIB(indexed, TPixelFormat::pf8bit, gif::rmGrayLevels);
    // Offset 54 is the 14-byte file header plus the 40-byte info header. Entry 200's first byte,
    // its blue value, is 200 in the grey ramp.
    EXPECT_EQ(grey->Memory()[54 + 4 * 200], 200) << "grey ramp palette";

    EXPECT_THROW(ReduceBitmapToDIB(indexed, TPixelFormat::pf24bit, gif::rmPopularity),
                 platform::EInvalidGraphicOperation);

    // 1 and 4 bits: each pixel's nearest colour of the default palette.
    TBitmap colours(2, 1);
    colours.SetPixel(0, 0, 0x202020);
    colours.SetPixel(1, 0, 0xF0F0F0);
    // Offset 28 holds biBitCount. The 1-bit pixel data starts at 54 + 2 * 4 = 62. 0x40 puts index
    // 0 (black) for the dark 0x202020 and index 1 (white) for the light 0xF0F0F0 in the top two
    // bits.
    const auto mono = ReduceBitmapToDIB(colours, TPixelFormat::pf1bit, gif::rmPopularity);
    EXPECT_EQ(platform::GetLE16(mono->Memory() + 28), 1);
    EXPECT_EQ(mono->Memory()[62], 0x40) << "black, then white";
    const auto vga = ReduceBitmapToDIB(colours, TPixelFormat::pf4bit, gif::rmPopularity);
    EXPECT_EQ(platform::GetLE16(vga->Memory() + 28), 4);
    // With 16 palette entries the pixels start at 54 + 64 = 118. The high nibble 0 is black and
    // the low nibble 15 is white.
    EXPECT_EQ(vga->Memory()[54 + 64], 0x0F) << "black, then white";
}

TEST(GifModel, ReduceBitmapToDIBEightBitLayout) {
    // A true-colour bitmap reduced to 8 bits: the BMP file layout with a
    // 256-entry table, bottom-up rows padded with zeros to four bytes, and
    // biClrImportant the count the reduction gives (0: any entry may be used).
    for (int width : {1, 3, 4, 5, 9}) {
        SCOPED_TRACE(width);
        const int height = 3;
        std::mt19937 random(static_cast<unsigned>(width));
        const auto bitmap = RandomBitmap(width, height, RandomColors(5, random), random);
        const auto stream =
            gif::ReduceBitmapToDIB(*bitmap, TPixelFormat::pf8bit, gif::rmPopularity);
        EXPECT_EQ(stream->Position(), 0);
        const std::uint8_t* data = stream->Memory();
        // Each row is padded to a multiple of four bytes: width 1 gives 4, width 5 gives 8 and
        // width 9 gives 12. 1078 is 14 + 40 + 256 * 4, so width 5 gives bfSize 1078 + 8 * 3 =
        // 1102.
        const std::uint32_t stride8 = (static_cast<std::uint32_t>(width) + 3) / 4 * 4;
        const platform::TBitmapFileHeader file = platform::TBitmapFileHeader::Read(data);
        const platform::TBitmapInfoHeader info = platform::TBitmapInfoHeader::Read(data + 14);
        EXPECT_EQ(file.bfType, 0x4D42);
        EXPECT_EQ(file.bfSize, 1078 + stride8 * height);
        EXPECT_EQ(file.bfSize, stream->ByteSize());
        EXPECT_EQ(file.bfReserved1, 0);
        EXPECT_EQ(file.bfReserved2, 0);
        EXPECT_EQ(file.bfOffBits, 1078u);
        EXPECT_EQ(info.biSize, 40u);
        EXPECT_EQ(info.biWidth, width);
        EXPECT_EQ(info.biHeight, height);
        EXPECT_EQ(info.biPlanes, 1);
        EXPECT_EQ(info.biBitCount, 8);
        EXPECT_EQ(info.biCompression, 0u);
        EXPECT_EQ(info.biSizeImage, stride8 * height);
        EXPECT_EQ(info.biXPelsPerMeter, 0);
        EXPECT_EQ(info.biYPelsPerMeter, 0);
        EXPECT_EQ(info.biClrUsed, 0u);
        EXPECT_EQ(info.biClrImportant, 0u);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(data[54 + static_cast<std::size_t>(i) * 4 + 3], 0);
        }
        for (int r = 0; r < height; ++r) {
            for (int x = 0; x < width; ++x) {
                // Row r of the file holds bitmap row height - 1 - r. Each palette quad is stored
                // blue, green, red, then a zero byte.
                const std::uint8_t* quad = data + 54 + 4 * data[1078 + r * stride8 + x];
                EXPECT_EQ(platform::RGBColor(quad[2], quad[1], quad[0]),
                          bitmap->Pixel(x, height - 1 - r));
            }
            for (auto x = static_cast<std::uint32_t>(width); x < stride8; ++x) {
                EXPECT_EQ(data[1078 + r * stride8 + x], 0);
            }
        }
    }
}
