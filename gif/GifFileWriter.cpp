// The GIF file writer: header (signature, logical screen, global colour table,
// looping block), one frame after another (extension blocks, image descriptor,
// local colour table, image data), trailer (comment block, trailer byte).
// Every block goes to the destination in one write as it is made; the image
// data goes straight from where it is kept, so the bytes are copied only by
// the destination itself.
#include "gif/GifFile.h"

#include "platform/BmpLayout.h"

#include <algorithm>
#include <array>

namespace gif {

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kBlockTerminator = 0x00;
constexpr std::uint8_t kColorTableFlag = 0x80;
constexpr std::uint8_t kInterlacedFlag = 0x40;
// A data sub-block's size is one byte, so each sub-block carries at most 255 bytes and longer
// texts are cut at this length.
constexpr std::size_t kMaxSubBlock = 255;

// Where the writer's bytes go: a stream, or only a count of them.
class TSink {
public:
    // A null destination makes the sink a pure counter. GifFileSize runs the same writing code
    // through one, so its result matches what WriteGifFile writes.
    explicit TSink(platform::TStream* destination) : destination_(destination) {}

    void Put(const void* data, std::size_t count) {
        // Zero-length puts, such as a frame with no image data, are not passed to the stream and
        // add 0 to the total.
        if (destination_ != nullptr && count > 0) {
            destination_->WriteBuffer(data, count);
        }
        total_ += count;
    }
    void Byte(std::uint8_t value) { Put(&value, 1); }
    std::size_t Total() const { return total_; }

private:
    platform::TStream* destination_;
    std::size_t total_ = 0;
};

void PutColorTable(TSink& out, const ColorTable& table) {
    // Counts outside 0..256 are clamped, so the loop stays within 256 entries and a count of 0
    // writes nothing. Building the bytes locally lets the table go out in one write, 3 bytes per
    // entry.
    const std::int32_t count = std::clamp(table.EntryCount, 0, 256);
    std::array<std::uint8_t, 256 * 3> bytes{};
    for (std::int32_t i = 0; i < count; ++i) {
        const TGIFColor& c = table.Entries[i];
        bytes[static_cast<std::size_t>(3 * i)] = c.Red;
        bytes[static_cast<std::size_t>(3 * i + 1)] = c.Green;
        bytes[static_cast<std::size_t>(3 * i + 2)] = c.Blue;
    }
    out.Put(bytes.data(), static_cast<std::size_t>(count) * 3);
}

// Empty texts are skipped because a zero size byte would end the block early. The terminator is
// written even when texts is empty; for example, {"ab", ""} gives 02 'a' 'b' 00.
void PutSubBlocks(TSink& out, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        const std::size_t n = std::min(text.size(), kMaxSubBlock);
        if (n > 0) {
            out.Byte(static_cast<std::uint8_t>(n));
            out.Put(text.data(), n);
        }
    }
    out.Byte(kBlockTerminator);
}

void PutExtension(TSink& out, const TGifExtensionBlock& block) {
    const std::uint8_t head[2] = {kExtensionIntroducer, static_cast<std::uint8_t>(block.Label)};
    out.Put(head, sizeof head);
    // Fixed goes out as it stands, so it must already start with its own size byte.
    out.Put(block.Fixed.data(), block.Fixed.size());
    if (block.HasSubBlocks) {
        PutSubBlocks(out, block.SubBlocks);
    }
}

void PutHeader(TSink& out, const TGifFileData& file) {
    // Version indexes this table, and values of 3 or more give the signature alone, as 0 does. The
    // header is at most 3 + 3 + 7 = 13 bytes, the array's size.
    static constexpr const char* kVersions[] = {"", "87a", "89a"};
    const char* version = file.Version < 3 ? kVersions[file.Version] : "";
    std::array<std::uint8_t, 13> bytes{'G', 'I', 'F'};
    std::size_t n = 3;
    for (; *version != '\0'; ++version) {
        bytes[n++] = static_cast<std::uint8_t>(*version);
    }
    platform::PutLE16(&bytes[n], file.ScreenWidth);
    platform::PutLE16(&bytes[n + 2], file.ScreenHeight);
    bytes[n + 4] = file.ScreenFlags;
    bytes[n + 5] = file.BackgroundIndex;
    bytes[n + 6] = file.PixelAspect;
    out.Put(bytes.data(), n + 7);
    PutColorTable(out, file.GlobalTable);
    if (file.Looping) {
        TGifExtensionBlock loop;
        loop.Label = TGifBlockLabel::Application;
        // The size byte 0x0B counts the 11 characters of the identifier that follow it.
        loop.Fixed = {0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // One sub-block holds the byte 1 and then LoopCount low byte first; for example, 300 gives
        // 01 2C 01.
        loop.SubBlocks = {std::string{'\x01', static_cast<char>(file.LoopCount & 0xFF),
                                      static_cast<char>(file.LoopCount >> 8)}};
        PutExtension(out, loop);
    }
}

void PutFrame(TSink& out, const TGifFrameData& frame) {
    for (const TGifExtensionBlock& block : frame.Extensions) {
        PutExtension(out, block);
    }
    // Separator, four little-endian 16-bit fields and the packed byte make 1 + 8 + 1 = 10 bytes.
    std::uint8_t descriptor[10] = {kImageSeparator};
    platform::PutLE16(&descriptor[1], frame.Left);
    platform::PutLE16(&descriptor[3], frame.Top);
    platform::PutLE16(&descriptor[5], frame.Width);
    platform::PutLE16(&descriptor[7], frame.Height);
    std::uint8_t flags = 0;
    if (frame.HasLocalTable) {
        // The size field is the table's bits less one, kept to three bits; LocalTableBits 8 gives
        // 0x80 | 7 = 0x87.
        flags = static_cast<std::uint8_t>(kColorTableFlag | ((frame.LocalTableBits - 1) & 0x07));
    }
    if (frame.Interlaced) {
        flags |= kInterlacedFlag;
    }
    descriptor[9] = flags;
    out.Put(descriptor, sizeof descriptor);
    if (frame.HasLocalTable) {
        PutColorTable(out, frame.LocalTable);
    }
    // The image data already holds its minimum code size, sub-blocks and terminator, so it is
    // written straight from where it lies.
    out.Put(frame.ImageData.data(), frame.ImageData.size());
}

void PutFile(TSink& out, const TGifFileData& file) {
    PutHeader(out, file);
    for (const TGifFrameData& frame : file.Frames) {
        PutFrame(out, frame);
    }
    if (!file.Comments.empty()) {
        // All comments share one comment block, one sub-block each. It is written here rather than
        // through PutExtension because it has no fixed part.
        const std::uint8_t head[2] = {kExtensionIntroducer,
                                      static_cast<std::uint8_t>(TGifBlockLabel::Comment)};
        out.Put(head, sizeof head);
        PutSubBlocks(out, file.Comments);
    }
    out.Byte(kTrailer);
}

} // namespace

std::size_t GifFileSize(const TGifFileData& file) {
    TSink counter(nullptr);
    PutFile(counter, file);
    return counter.Total();
}

void WriteGifFile(platform::TStream& destination, const TGifFileData& file) {
    TSink out(&destination);
    PutFile(out, file);
}

} // namespace gif
