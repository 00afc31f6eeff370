// The image model's interface beyond the write path: operations the image
// model offers that Save and bmp2gif do not use (sharing between images and
// frames, extension copies, decoding and reading, resizing) and the import of
// a DIB stream. They stand apart from the encoding core so that the core can
// be read, tested and changed on its own.
#include "gif/GifImage.h"

#include "gif/GifMessages.h"
#include "platform/BmpLayout.h"
#include "platform/Exceptions.h"

#include <algorithm>

namespace gif {

using platform::TBitmap;
using platform::TGraphic;
using platform::TPersistent;

// Only another extension is copied member by member; anything else goes to the generic assignment.
// The sub-block text list is created the first time a source brings one and is then assigned from
// it.
void TExtension::Assign(const TPersistent* source) {
    if (const auto* other = dynamic_cast<const TExtension*>(source)) {
        // Assigning an extension to itself would gain nothing, so it returns at once.
        if (other == this) {
            return;
        }
        BlockKind = other->BlockKind;
        FixedBlock = other->FixedBlock;
        if (other->SubBlockTexts) {
            if (!SubBlockTexts) {
                SubBlockTexts = std::make_unique<platform::TStringList>();
            }
            SubBlockTexts->Assign(*other->SubBlockTexts);
        }
        return;
    }
    TPersistent::Assign(source);
}

// Another frame, or the active frame of an image, shares its data; anything
// else goes to the generic assignment.
void TGIFFrame::AssignShared(const TPersistent* source) {
    if (const auto* frame = dynamic_cast<const TGIFFrame*>(source)) {
        AssignFrame(*frame);
    } else if (const auto* image = dynamic_cast<const TGIFImage*>(source)) {
        if (image->FrameList.empty()) {
            AssignGraphic(nullptr);
        } else {
            // A negative active index, such as -1 when no frame has been chosen, selects frame 0.
            const std::int32_t index = std::max(image->ActiveFrameIndex, 0);
            AssignFrame(image->FrameAt(index));
        }
    } else {
        TPersistent::Assign(source);
    }
}

// Copies every frame setting from source and takes the same SharedItem. Extensions are copied one
// by one into a new list, and null entries are skipped.
void TGIFFrame::AssignFrame(const TGIFFrame& source) {
    if (&source == this) {
        return;
    }
    SharedItem = source.SharedItem;
    ImageLeft = source.ImageLeft;
    ImageTop = source.ImageTop;
    RowsInterlaced = source.RowsInterlaced;
    DataDamaged = source.DataDamaged;
    ForceGrayscale = source.ForceGrayscale;
    TransparencyColor = source.TransparencyColor;
    DelayMs = source.DelayMs;
    DisposalCode = source.DisposalCode;
    HasLocalColorTable = source.HasLocalColorTable;
    // The source's bitmap is assigned into this frame's recreated bitmap. When the source has
    // none, this frame drops its own.
    if (source.SourceBitmap) {
        RecreateBitmap();
        SourceBitmap->Assign(source.SourceBitmap.get());
    } else {
        SourceBitmap.reset();
    }
    // The old extensions are freed first. A new list is built only when the source has one, so a
    // source without a list leaves this frame without one too.
    FreeExtensionList(ExtensionList);
    if (source.ExtensionList) {
        ExtensionList = std::make_unique<TExtensionList>();
        for (const auto& extension : *source.ExtensionList) {
            if (extension) {
                auto copy = std::make_unique<TExtension>();
                copy->Assign(extension.get());
                ExtensionList->push_back(std::move(copy));
            }
        }
    }
    // The copied position may move the frame, so the owning image refits its screen to its frames.
    if (OwnerImage != nullptr) {
        OwnerImage->FitScreenToFrames();
    }
}

// A non-empty bitmap is returned as it is. Otherwise a fresh bitmap is returned only when there is
// no compressed data, because compressed data cannot be decoded.
TBitmap& TGIFFrame::AcquireBitmap() {
    if (SourceBitmap && !SourceBitmap->Empty()) {
        return *SourceBitmap;
    }
    RecreateBitmap();
    if (!SharedItem->CompressedData) {
        return *SourceBitmap;
    }
    throw platform::EInvalidGraphicOperation("Decoding GIF image data is not supported");
}

// Reads a BMP file held in memory: a file header, an info header, a palette of four bytes per
// colour, and rows starting at the offset stored at byte 10. It then encodes the rows as a frame
// that is not interlaced.
void TGIFFrame::ImportDib(platform::TMemoryStream& dib) {
    using platform::GetLE16;
    using platform::GetLE32;
    dib.SetPosition(0);
    const std::uint8_t* base = dib.Memory();
    const std::size_t size = dib.ByteSize();
    constexpr std::size_t kPaletteOffset =
        platform::kBmpFileHeaderSize + platform::kBmpInfoHeaderSize;
    // The fixed headers must be present before any field is read from them.
    if (size < kPaletteOffset) {
        throw platform::EInvalidGraphic("Bitmap image is not valid");
    }
    const int bits = GetLE16(base + 28);
    if (bits != 1 && bits != 4 && bits != 8) {
        RaiseGifError(SGIFEncodeError);
    }
    // For example, 4 bits gives 16 palette entries, which need 64 bytes after the headers.
    const std::int32_t colors = 1 << bits;
    const platform::TBitmapInfoHeader header = platform::TBitmapInfoHeader::Read(base + 14);
    const std::uint32_t rowOffset = GetLE32(base + 10);
    // The stream must hold the palette and every row it claims; the import reads
    // the stream's memory directly.
    const std::int64_t rowBytes =
        platform::BmpStride(header.biWidth, bits) * static_cast<std::int64_t>(header.biHeight);
    // A negative height, meaning top-down rows, is rejected along with a negative width. The
    // stream must cover the whole palette and every row counted from rowOffset.
    if (header.biWidth < 0 || header.biHeight < 0 ||
        size < kPaletteOffset + 4 * static_cast<std::size_t>(colors) ||
        static_cast<std::int64_t>(size) < static_cast<std::int64_t>(rowOffset) + rowBytes) {
        throw platform::EInvalidGraphic("Bitmap image is not valid");
    }
    ColorTable palette;
    ColorTableFromQuads(palette, base + kPaletteOffset, colors);
    // This matches the false passed to LzwEncodeBits, so the frame's flag agrees with the row
    // order actually written.
    RowsInterlaced = false;
    // The encoder reads rows straight from dib's memory through base, so the stream must stay
    // unchanged while that encoder is used.
    EncodeItem(palette, header.biWidth, header.biHeight,
               [&](platform::TStream& out, const TLzwProgress& progress) {
                   LzwEncodeBits(out, header, false, base + rowOffset, progress);
               });
}

// Another image shares its data; a frame gives an image of that one frame;
// anything else goes to the graphic's generic assignment.
void TGIFImage::AssignShared(const TPersistent* source) {
    // Shares the other image's data and copies its settings. It then builds one new frame owned by
    // this image for each source frame and assigns that frame from its counterpart.
    if (const auto* image = dynamic_cast<const TGIFImage*>(source)) {
        ReleaseFrames();
        SharedData = image->SharedData;
        FormatVersion = image->FormatVersion;
        ScreenBackColor = image->ScreenBackColor;
        LoopEnabled = image->LoopEnabled;
        LoopCount = image->LoopCount;
        for (const auto& frame : image->FrameList) {
            FrameList.push_back(std::make_unique<TGIFFrame>(this));
            FrameList.back()->Assign(frame.get());
        }
        ActiveFrameIndex = image->ActiveFrameIndex;
        FitScreenToFrames();
        Changed();
    } else if (const auto* frame = dynamic_cast<const TGIFFrame*>(source)) {
        ResetImage();
        FrameList.push_back(std::make_unique<TGIFFrame>(this));
        FrameList.back()->Assign(frame);
        ActiveFrameIndex = 0;
        FormatVersion = 1;
        if (frame->OwnerImage != nullptr) {
            SharedData->GlobalColorTable = frame->OwnerImage->SharedData->GlobalColorTable;
            SharedData->GlobalBitDepth = frame->OwnerImage->SharedData->GlobalBitDepth;
        }
        FitScreenToFrames();
        Changed();
    } else {
        TGraphic::Assign(source);
    }
}

// This image's size cannot be changed directly, so any new width raises an error.
void TGIFImage::DoSetWidth(std::int32_t /*value*/) {
    RaiseGifError(SGIFCannotResize);
}

void TGIFImage::DoSetHeight(std::int32_t /*value*/) {
    RaiseGifError(SGIFCannotResize);
}

bool TGIFImage::GetTransparent() const {
    // The image counts as transparent only when the flag is set and at least one frame has a
    // transparency colour other than clNone.
    if (!TransparentFlag()) {
        return false;
    }
    return std::any_of(FrameList.begin(), FrameList.end(),
                       [](const auto& frame) { return frame->TransparencyColor != clNone; });
}

// Images are equal only when they hold the same shared data. Two separate images with identical
// content compare unequal.
bool TGIFImage::Equals(const TGraphic& other) const {
    const auto* image = dynamic_cast<const TGIFImage*>(&other);
    return image != nullptr && image->SharedData.Get() == SharedData.Get();
}

void TGIFImage::LoadFromStream(platform::TStream& /*stream*/) {
    throw platform::EInvalidGraphicOperation("Reading GIF images is not supported");
}

} // namespace gif
