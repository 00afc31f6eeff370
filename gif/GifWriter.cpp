// The GIF file writer: header (signature, logical screen, global colour table,
// looping block), one frame after another (extension blocks, image descriptor,
// local colour table, image data), trailer (image comment, trailer byte). The
// bytes go to the destination through one buffer; nothing in the image changes.
#include "gif/GifImage.h"
#include "gif/GifMessages.h"

#include "platform/BmpLayout.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace gif {

namespace {

// Block bytes of the GIF format.
constexpr std::uint8_t kExtensionIntroducer = 0x21;
// Each block introduced by kExtensionIntroducer is followed by one of the four labels below;
// kImageSeparator opens an image descriptor and kTrailer ends the file.
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kPlainTextLabel = 0x01;
constexpr std::uint8_t kApplicationLabel = 0xFF;
constexpr std::uint8_t kCommentLabel = 0xFE;
constexpr std::uint8_t kBlockTerminator = 0x00;
// Packed fields of the logical screen and image descriptors.
constexpr std::uint8_t kColorTableFlag = 0x80;
constexpr std::uint8_t kInterlacedFlag = 0x40;
// The fixed part of an extension block after its label: size byte and data.
constexpr std::size_t kGraphicControlFixedBytes = 6; // including the terminator
constexpr std::size_t kPlainTextFixedBytes = 13;
constexpr std::size_t kApplicationFixedBytes = 12;

// Collects bytes and hands them to the destination in large writes; data
// larger than the buffer goes straight through. With no destination it only
// counts (for the length that WriteData puts first).
class TGifOut {
public:
    // Only a real destination gets the 64 KiB buffer; a counting instance leaves buffer_ null and
    // never touches it, since Byte, Bytes and Flush all check destination_ first.
    explicit TGifOut(platform::TStream* destination) : destination_(destination) {
        if (destination_ != nullptr) {
            buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kCapacity);
        }
    }

    void Byte(std::uint8_t value) {
        // The buffer is emptied before a byte would overflow it; in counting mode Flush only moves
        // used_ into written_.
        if (used_ == kCapacity) {
            Flush();
        }
        if (destination_ != nullptr) {
            buffer_[used_] = value;
        }
        ++used_;
    }
    void Bytes(const void* data, std::size_t count) {
        if (destination_ == nullptr) {
            used_ += count;
            return;
        }
        // Data that does not fit in the space left empties the buffer first. Data of the buffer's
        // size or more is then written straight through. Anything smaller is copied into the
        // emptied buffer. With used_ at 60 KiB, 10 KiB is copied after a flush, while 64 KiB goes
        // out directly.
        if (count > kCapacity - used_) {
            Flush();
            if (count >= kCapacity) {
                destination_->WriteBuffer(data, count);
                written_ += count;
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, data, count);
        used_ += count;
    }
    void LE16(std::uint32_t value) {
        std::uint8_t bytes[2];
        // Only the low 16 bits of value are kept, so larger widths, heights or offsets wrap.
        platform::PutLE16(bytes, static_cast<std::uint16_t>(value));
        Bytes(bytes, sizeof bytes);
    }
    void Flush() {
        if (destination_ != nullptr && used_ > 0) {
            destination_->WriteBuffer(buffer_.get(), used_);
        }
        written_ += used_;
        used_ = 0;
    }
    // Bytes already handed out plus bytes still buffered; for a counting instance this is the
    // length of everything that would have been written.
    std::size_t Total() const { return written_ + used_; }

private:
    static constexpr std::size_t kCapacity = std::size_t{64} << 10;
    platform::TStream* destination_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    std::size_t written_ = 0;
};

void WriteColorTable(TGifOut& out, const ColorTable& table) {
    // A negative entry count writes nothing and more than 256 entries are cut to 256; exactly
    // count triples are written, with no padding up to a power of two.
    const std::int32_t count = std::clamp(table.EntryCount, 0, 256);
    std::uint8_t bytes[256 * 3];
    for (std::int32_t i = 0; i < count; ++i) {
        bytes[3 * i] = table.Entries[i].Red;
        bytes[3 * i + 1] = table.Entries[i].Green;
        bytes[3 * i + 2] = table.Entries[i].Blue;
    }
    out.Bytes(bytes, static_cast<std::size_t>(count) * 3);
}

// Each text as one sub-block of at most 255 bytes (longer texts are cut, empty
// ones write nothing), then the block terminator.
void WriteSubBlockTexts(TGifOut& out, const platform::TStringList* texts) {
    if (texts != nullptr) {
        for (const std::string& text : *texts) {
            // The cap of 255 is there because the length must fit in the sub-block's single length
            // byte.
            const std::size_t n = std::min<std::size_t>(text.size(), 255);
            if (n > 0) {
                out.Byte(static_cast<std::uint8_t>(n));
                out.Bytes(text.data(), n);
            }
        }
    }
    out.Byte(kBlockTerminator);
}

void WriteExtensions(TGifOut& out, const TExtensionList& list) {
    for (const auto& extension : list) {
        // Null entries in the list are skipped and produce no bytes.
        if (!extension) {
            continue;
        }
        out.Byte(kExtensionIntroducer);
        switch (extension->BlockKind) {
        case ekGraphicControl:
            out.Byte(kGraphicControlLabel);
            // The six fixed bytes already end with the block terminator, so no sub-blocks follow.
            out.Bytes(extension->FixedBlock.data(), kGraphicControlFixedBytes);
            break;
        case ekPlainText:
            out.Byte(kPlainTextLabel);
            out.Bytes(extension->FixedBlock.data(), kPlainTextFixedBytes);
            WriteSubBlockTexts(out, extension->SubBlockTexts.get());
            break;
        case ekApplication:
            out.Byte(kApplicationLabel);
            out.Bytes(extension->FixedBlock.data(), kApplicationFixedBytes);
            WriteSubBlockTexts(out, extension->SubBlockTexts.get());
            break;
        case ekComment:
            out.Byte(kCommentLabel);
            WriteSubBlockTexts(out, extension->SubBlockTexts.get());
            break;
        }
    }
}

// The depth of a local colour table: bits for its entry count, 1 to 8.
std::uint8_t LocalTableBits(const ColorTable& table) {
    std::uint8_t bits = 1;
    // This takes the smallest bits with 2^bits covering the entry count. For example, 5 entries
    // give 3 and 256 give 8, while 0, 1 or 2 entries give 1.
    while (bits < 8 && (1 << bits) < table.EntryCount) {
        ++bits;
    }
    return bits;
}

// The logical screen descriptor's packed fields and background index. Checks
// the global table's size (message 61096) before anything is written.
struct TScreenFields {
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::uint8_t Packed = 0;
    std::uint8_t Background = 0;
};

TScreenFields ScreenFields(const TGIFData& data, TColor backColor) {
    TScreenFields fields;
    const ColorTable& global = data.GlobalColorTable;
    // An empty global table leaves Packed and Background at 0, so the file declares no global
    // table.
    if (global.EntryCount > 0) {
        const int sizeBits = BitsForColorCount(global.EntryCount);
        if (backColor != clNone) {
            // IndexOfColor's result is clamped to 0, so a negative index makes the background
            // index 0.
            fields.Background =
                static_cast<std::uint8_t>(std::max(IndexOfColor(global, backColor), 0));
        }
        // The packed byte holds the table flag, sizeBits - 1 in bits 4 to 6, and GlobalBitDepth -
        // 1 in the low three bits.
        fields.Packed = static_cast<std::uint8_t>(kColorTableFlag | ((sizeBits - 1) << 4) |
                                                  ((data.GlobalBitDepth - 1) & 0x07));
    }
    return fields;
}

} // namespace

namespace {

void WriteHeader(TGifOut& out, const TGIFImage& image, const TScreenFields& screen,
                 std::uint8_t version) {
    static constexpr const char* kVersions[] = {"", "87a", "89a"};
    out.Bytes("GIF", 3);
    // The version indexes kVersions. Version 0 adds no characters after the signature, and values
    // above 2 are kept out of the array by this guard.
    if (version < 3) {
        out.Bytes(kVersions[version], std::strlen(kVersions[version]));
    }
    const TGIFData& data = *image.SharedData;
    out.LE16(screen.Width);
    out.LE16(screen.Height);
    out.Byte(screen.Packed);
    out.Byte(screen.Background);
    out.Byte(data.PixelAspect);
    WriteColorTable(out, data.GlobalColorTable);

    // The looping application block is written only when looping is enabled and there is more than
    // one frame.
    if (image.LoopEnabled && image.FrameList.size() > 1) {
        static constexpr std::uint8_t kLoopHeader[] = {kExtensionIntroducer,
                                                       kApplicationLabel,
                                                       0x0B,
                                                       'N',
                                                       'E',
                                                       'T',
                                                       'S',
                                                       'C',
                                                       'A',
                                                       'P',
                                                       'E',
                                                       '2',
                                                       '.',
                                                       '0'};
        out.Bytes(kLoopHeader, sizeof kLoopHeader);
        platform::TStringList loop;
        // One three-byte sub-block is written, holding 1 and then LoopCount little-endian. For
        // example, LoopCount 0x0102 gives 01 02 01 after its length byte 3.
        loop.Add(std::string{'\x01', static_cast<char>(image.LoopCount & 0xFF),
                             static_cast<char>(image.LoopCount >> 8)});
        WriteSubBlockTexts(out, &loop);
    }
}

void WriteFrame(TGifOut& out, const TGIFFrame& frame) {
    if (frame.ExtensionList) {
        WriteExtensions(out, *frame.ExtensionList);
    }
    const TGIFItem& item = *frame.SharedItem;
    out.Byte(kImageSeparator);
    out.LE16(static_cast<std::uint32_t>(frame.ImageLeft));
    out.LE16(static_cast<std::uint32_t>(frame.ImageTop));
    out.LE16(static_cast<std::uint32_t>(item.PixelWidth));
    out.LE16(static_cast<std::uint32_t>(item.PixelHeight));
    std::uint8_t flags = 0;
    // The local table flag and its depth are set only when the frame keeps its own table; the
    // depth comes from the entry count, not from item.BitDepth.
    if (frame.HasLocalColorTable) {
        flags = static_cast<std::uint8_t>(kColorTableFlag |
                                          ((LocalTableBits(item.FrameColorTable) - 1) & 0x07));
    }
    if (frame.RowsInterlaced) {
        flags |= kInterlacedFlag;
    }
    out.Byte(flags);
    if (frame.HasLocalColorTable) {
        WriteColorTable(out, item.FrameColorTable);
    }
    // CompressedData already holds the code size, the sub-blocks and the terminator, so it is
    // copied as is. A frame without it gets a descriptor and no image data.
    if (item.CompressedData) {
        out.Bytes(item.CompressedData->Memory(), item.CompressedData->ByteSize());
    }
}

void WriteTrailer(TGifOut& out, const TGIFData& data) {
    // The image's comment lines go in one comment block just before the trailer byte.
    if (!data.CommentLines.Empty()) {
        out.Byte(kExtensionIntroducer);
        out.Byte(kCommentLabel);
        WriteSubBlockTexts(out, &data.CommentLines);
    }
    out.Byte(kTrailer);
}

void WriteGif(TGifOut& out, const TGIFImage& image, const TScreenFields& screen,
              std::uint8_t version) {
    WriteHeader(out, image, screen, version);
    for (const auto& frame : image.FrameList) {
        WriteFrame(out, *frame);
    }
    WriteTrailer(out, *image.SharedData);
}

} // namespace

void TGIFImage::WriteGifStream(platform::TStream& destination, bool sizePrefix) {
    // An image with no frames fails here, before anything is encoded or written.
    if (FrameList.empty()) {
        RaiseGifError(SGIFNoData);
    }
    // Encoding comes first so that every frame's size and colour table exist. FitScreenToFrames
    // can then grow the screen, and ScreenFields can check the global table, all before any byte
    // goes out.
    EncodePendingFrames();
    FitScreenToFrames();
    TScreenFields screen = ScreenFields(*SharedData, ScreenBackColor);
    // The screen size is taken from the image's stored fields, not from ScreenFields, which leaves
    // them at 0.
    screen.Width = screenWidth_;
    screen.Height = screenHeight_;
    const std::uint8_t version = VersionToWrite();

    if (sizePrefix) {
        // The length comes from a dry run of the same WriteGif over the unchanged image, so it
        // matches the bytes the second pass writes.
        TGifOut counter(nullptr);
        WriteGif(counter, *this, screen, version);
        std::uint8_t length[4];
        platform::PutLE32(length, static_cast<std::uint32_t>(counter.Total()));
        destination.WriteBuffer(length, sizeof length);
    }
    TGifOut out(&destination);
    WriteGif(out, *this, screen, version);
    // TGifOut has no destructor that flushes, so without this call the last buffered bytes would
    // never reach the destination.
    out.Flush();
}

} // namespace gif
