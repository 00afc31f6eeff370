// The GIF image model's image: its frames, the logical screen, the encoding
// of pending frames and the save path, which describes the file as plain data
// (GifFile.h) for the writer.
#include "gif/GifImage.h"

#include "gif/GifFile.h"
#include "gif/GifMessages.h"
#include "platform/BmpLayout.h"

#include <algorithm>

namespace gif {

using platform::TBitmap;
using platform::TGraphic;
using platform::TPersistent;

TGIFImage::TGIFImage() {
    ResetImage();
    // A new image has no frames, version 0 and the transparent flag set.
    SetTransparentFlag(true);
}

TGIFImage::~TGIFImage() {
    // The change handler is removed first, so nothing is notified while the shared data and the
    // frames are released.
    SetOnChange(nullptr);
    SharedData.Reset();
    ReleaseFrames();
}

void TGIFImage::ResetImage() {
    // Fresh shared data replaces the old data. The loop count returns to 1 with looping off, and
    // no frame is active (-1).
    SharedData = platform::MakeShared<TGIFData>();
    ReleaseFrames();
    ActiveFrameIndex = -1;
    ScreenBackColor = clNone;
    LoopCount = 1;
    LoopEnabled = false;
    FormatVersion = 0;
}

void TGIFImage::ReleaseFrames() {
    while (!FrameList.empty()) {
        FrameList.erase(FrameList.begin());
    }
}

std::int32_t TGIFImage::AppendFrame(const TGraphic* graphic) {
    // The frame is added and made active before Assign, so the screen refit that Assign triggers
    // already counts it.
    FrameList.push_back(std::make_unique<TGIFFrame>(this));
    ActiveFrameIndex = FrameCount() - 1;
    FrameList.back()->Assign(graphic);
    // The version rises to 1 with the first frame and to 2 once there are two; nothing here lowers
    // it.
    if (FormatVersion == 0) {
        FormatVersion = 1;
    }
    if (FrameList.size() > 1) {
        FormatVersion = 2;
    }
    return ActiveFrameIndex;
}

void TGIFImage::Assign(const TPersistent* source) {
    // Assigning an image to itself does nothing. A bitmap becomes the only frame, and any other
    // source goes to AssignShared.
    if (source == this) {
        return;
    }
    if (source == nullptr) {
        ResetImage();
        Changed();
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        ResetImage();
        AppendFrame(bitmap);
        Changed();
    } else {
        AssignShared(source);
    }
}

void TGIFImage::GrowScreen(std::int64_t width, std::int64_t height) {
    // Sizes are clamped to 32 bits, and then the larger of the current and the new value is kept.
    const auto clamp32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    screenWidth_ = static_cast<std::uint16_t>(std::max<std::int32_t>(screenWidth_, clamp32(width)));
    screenHeight_ =
        static_cast<std::uint16_t>(std::max<std::int32_t>(screenHeight_, clamp32(height)));
}

void TGIFImage::FitScreenToFrames() {
    // The size is recomputed from zero; a frame without data counts as 0 x 0 at its offset.
    screenWidth_ = 0;
    screenHeight_ = 0;
    for (const auto& frame : FrameList) {
        GrowScreen(std::int64_t{frame->FrameWidth()} + frame->ImageLeft,
                   std::int64_t{frame->FrameHeight()} + frame->ImageTop);
    }
}

void TGIFImage::EncodePendingFrames() {
    const std::size_t count = FrameList.size();
    // Frames whose compressed data is missing or empty are encoded from their bitmap. Every
    // frame's control block is then brought up to date, so delays and transparency set after
    // encoding are written too.
    for (std::size_t i = 0; i < count; ++i) {
        TGIFFrame& frame = *FrameList[i];
        auto& data = frame.SharedItem->CompressedData;
        if (!data || data->ByteSize() == 0) {
            data.reset();
            frame.EncodeFromBitmap();
        }
        frame.UpdateControlBlock();
    }
}

std::uint8_t TGIFImage::VersionToWrite() const {
    const bool extensions = std::any_of(FrameList.begin(), FrameList.end(), [](const auto& frame) {
        return frame->ExtensionList && !frame->ExtensionList->empty();
    });
    // Any extension block or comment forces 89a (2); otherwise the version set by the frames is
    // kept.
    return extensions || !SharedData->CommentLines.Empty() ? 2 : FormatVersion;
}

void TGIFImage::AssignRows(const TPixelRows& rows) {
    // The image is rebuilt around one frame encoded straight from rows. Rows of empty size leave
    // that frame without data.
    ResetImage();
    FrameList.push_back(std::make_unique<TGIFFrame>(this));
    ActiveFrameIndex = 0;
    FormatVersion = 1;
    if (rows.Width > 0 && rows.Height > 0) {
        FrameList.back()->EncodeFromRows(rows);
    }
    FitScreenToFrames();
    Changed();
}

bool TGIFImage::GetEmpty() const {
    if (FrameList.empty()) {
        return true;
    }
    // A negative active index is read as the first frame.
    const auto index = static_cast<std::size_t>(std::max(ActiveFrameIndex, 0));
    if (index >= FrameList.size()) {
        return true;
    }
    const TGIFFrame& frame = *FrameList[index];
    const auto& data = frame.SharedItem->CompressedData;
    return !frame.SourceBitmap && !(data && data->ByteSize() > 0);
}

std::int32_t TGIFImage::GetWidth() const {
    // Width and height are those of the active frame, not of the logical screen.
    if (Empty() || ActiveFrameIndex < 0 || ActiveFrameIndex >= FrameCount()) {
        return 0;
    }
    return FrameAt(ActiveFrameIndex).FrameWidth();
}

std::int32_t TGIFImage::GetHeight() const {
    if (Empty() || ActiveFrameIndex < 0 || ActiveFrameIndex >= FrameCount()) {
        return 0;
    }
    return FrameAt(ActiveFrameIndex).FrameHeight();
}

// ---------------------------------------------------------------------------
// The save path: the model as the plain description of its file.

namespace {

TGifExtensionBlock DescribeExtension(const TExtension& extension) {
    // The fixed part's length after the label, size byte included (a graphic
    // control block's terminator too); a comment block has none.
    static constexpr std::size_t kFixedBytes[] = {6, 13, 12, 0};
    // Both tables are indexed by the block kind's value, so their entries must stay in the same
    // order as the kinds.
    static constexpr TGifBlockLabel kLabels[] = {
        TGifBlockLabel::GraphicControl, TGifBlockLabel::PlainText, TGifBlockLabel::Application,
        TGifBlockLabel::Comment};
    TGifExtensionBlock block;
    block.Label = kLabels[extension.BlockKind];
    block.Fixed.assign(extension.FixedBlock.begin(),
                       extension.FixedBlock.begin() +
                           static_cast<std::ptrdiff_t>(kFixedBytes[extension.BlockKind]));
    // A graphic control block carries its terminator inside Fixed, so no sub-blocks or terminator
    // follow it.
    block.HasSubBlocks = extension.BlockKind != ekGraphicControl;
    if (block.HasSubBlocks && extension.SubBlockTexts) {
        block.SubBlocks.assign(extension.SubBlockTexts->begin(), extension.SubBlockTexts->end());
    }
    return block;
}

TGifFrameData DescribeFrame(const TGIFFrame& frame) {
    const TGIFItem& item = *frame.SharedItem;
    TGifFrameData data;
    if (frame.ExtensionList) {
        for (const auto& extension : *frame.ExtensionList) {
            if (extension) {
                data.Extensions.push_back(DescribeExtension(*extension));
            }
        }
    }
    // Offsets and sizes are cut to the 16 bits the image descriptor holds.
    data.Left = static_cast<std::uint16_t>(frame.ImageLeft);
    data.Top = static_cast<std::uint16_t>(frame.ImageTop);
    data.Width = static_cast<std::uint16_t>(item.PixelWidth);
    data.Height = static_cast<std::uint16_t>(item.PixelHeight);
    data.Interlaced = frame.RowsInterlaced;
    data.HasLocalTable = frame.HasLocalColorTable;
    if (data.HasLocalTable) {
        data.LocalTable = item.FrameColorTable;
        // The table's depth: bits for its entry count, 1 to 8.
        while (data.LocalTableBits < 8 &&
               (1 << data.LocalTableBits) < item.FrameColorTable.EntryCount) {
            ++data.LocalTableBits;
        }
    }
    if (item.CompressedData) {
        // The image data is a view into the frame's stream, so that stream must stay unchanged
        // until the file is written.
        data.ImageData = {item.CompressedData->Memory(), item.CompressedData->ByteSize()};
    }
    return data;
}

} // namespace

TGifFileData TGIFImage::DescribeFile() const {
    const TGIFData& shared = *SharedData;
    TGifFileData file;
    file.Version = VersionToWrite();
    file.ScreenWidth = screenWidth_;
    file.ScreenHeight = screenHeight_;
    const ColorTable& global = shared.GlobalColorTable;
    if (global.EntryCount > 0) {
        // The table's size must be a power of two (message 61096), checked
        // before anything is written.
        const int sizeBits = BitsForColorCount(global.EntryCount);
        if (ScreenBackColor != clNone) {
            // When IndexOfColor gives a negative index, the background index becomes 0.
            file.BackgroundIndex =
                static_cast<std::uint8_t>(std::max(IndexOfColor(global, ScreenBackColor), 0));
        }
        // The packed byte holds the table flag, the colour resolution from the size in bits in
        // bits 4 to 6, and the table size from the global depth in bits 0 to 2. With sizeBits 8
        // and depth 8 this gives 0xF7.
        file.ScreenFlags = static_cast<std::uint8_t>(0x80 | ((sizeBits - 1) << 4) |
                                                     ((shared.GlobalBitDepth - 1) & 0x07));
    }
    file.PixelAspect = shared.PixelAspect;
    file.GlobalTable = global;
    // A single frame is never written with a looping block.
    file.Looping = LoopEnabled && FrameList.size() > 1;
    file.LoopCount = LoopCount;
    for (const auto& frame : FrameList) {
        file.Frames.push_back(DescribeFrame(*frame));
    }
    file.Comments.assign(shared.CommentLines.begin(), shared.CommentLines.end());
    return file;
}

void TGIFImage::WriteGifStream(platform::TStream& destination, bool sizePrefix) {
    if (FrameList.empty()) {
        RaiseGifError(SGIFNoData);
    }
    // Frames are encoded and the screen is refitted before the description is made, because the
    // description reads their data and sizes. A failure here comes before any byte is written.
    EncodePendingFrames();
    FitScreenToFrames();
    const TGifFileData file = DescribeFile();
    // With sizePrefix, the file's byte count goes first as 4 little-endian bytes, counted by
    // running the writer with no destination.
    if (sizePrefix) {
        std::uint8_t length[4];
        platform::PutLE32(length, static_cast<std::uint32_t>(GifFileSize(file)));
        destination.WriteBuffer(length, sizeof length);
    }
    WriteGifFile(destination, file);
}

} // namespace gif
