// The frames of the GIF image model and their extension blocks: what the
// write path needs of them (a bitmap kept by Assign, its encoding, the
// graphic control block).
#include "gif/GifImage.h"

#include "gif/ColorReduction.h"
#include "gif/GifMessages.h"
#include "platform/BmpLayout.h"
#include "platform/Exceptions.h"

#include <algorithm>

namespace gif {

using platform::TBitmap;
using platform::TGraphic;
using platform::TPersistent;

// Searches from the end so that the last block of the kind wins. Null entries are skipped, and a
// null list gives null.
TExtension* FindLastExtension(const TExtensionList* list, TExtensionKind kind) {
    if (list == nullptr) {
        return nullptr;
    }
    for (std::size_t i = list->size(); i-- > 0;) {
        const auto& extension = (*list)[i];
        if (extension && extension->BlockKind == kind) {
            return extension.get();
        }
    }
    return nullptr;
}

// Erases the entries one by one and then releases the list, so list ends null.
void FreeExtensionList(std::unique_ptr<TExtensionList>& list) {
    if (list) {
        while (!list->empty()) {
            list->erase(list->begin());
        }
        list.reset();
    }
}

TGIFFrame::TGIFFrame(TGIFImage* owner) : OwnerImage(owner) {
    ResetFrame();
}

TGIFFrame::~TGIFFrame() {
    SourceBitmap.reset();
    FreeExtensionList(ExtensionList);
}

// Replaces the shared item with a new one, so the old compressed data, colour table and pixel size
// are no longer the frame's. SourceBitmap and ExtensionList are not touched here.
void TGIFFrame::ResetFrame() {
    SharedItem = platform::MakeShared<TGIFItem>();
    ForceGrayscale = false;
    DataDamaged = false;
    TransparencyColor = clNone;
    ImageLeft = 0;
    ImageTop = 0;
    RowsInterlaced = false;
    HasLocalColorTable = false;
    DelayMs = 0;
    DisposalCode = 0;
}

void TGIFFrame::RecreateBitmap() {
    SourceBitmap.reset();
    SourceBitmap = std::make_unique<TBitmap>();
}

// A frame that only holds compressed data has the size it was encoded with;
// that is what decoding it would give.
std::int32_t TGIFFrame::FrameWidth() const {
    // A bitmap that exists but is empty counts as none.
    if (SourceBitmap && !SourceBitmap->Empty()) {
        return SourceBitmap->Width();
    }
    return SharedItem->CompressedData ? SharedItem->PixelWidth : 0;
}

std::int32_t TGIFFrame::FrameHeight() const {
    if (SourceBitmap && !SourceBitmap->Empty()) {
        return SourceBitmap->Height();
    }
    return SharedItem->CompressedData ? SharedItem->PixelHeight : 0;
}

// A graphic that is not itself a TGIFImage is copied as a bitmap. A GIF image or any other
// persistent goes to AssignShared.
void TGIFFrame::Assign(const TPersistent* source) {
    if (source == nullptr) {
        AssignGraphic(nullptr);
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source);
               graphic != nullptr && dynamic_cast<const TGIFImage*>(source) == nullptr) {
        AssignGraphic(graphic);
    } else {
        AssignShared(source);
    }
}

void TGIFFrame::AssignGraphic(const TGraphic* graphic) {
    // The frame's settings are reset in both branches; an empty graphic leaves the frame with no
    // bitmap at all.
    if (graphic == nullptr || graphic->Empty()) {
        ResetFrame();
        SourceBitmap.reset();
    } else {
        ResetFrame();
        RecreateBitmap();
        const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
        try {
            SourceBitmap->Assign(graphic);
            // Monochrome is carried over only from a bitmap source.
            if (bitmap != nullptr) {
                SourceBitmap->SetMonochrome(bitmap->Monochrome());
            }
        } catch (const std::exception&) {
            // A graphic that cannot become a bitmap is drawn onto one instead.
            RecreateBitmap();
            // The fuchsia brush fills whatever the graphic does not draw. For a non-bitmap graphic
            // that is transparent, this brush colour is the one taken as transparent below.
            SourceBitmap->SetBrushColor(platform::clFuchsia);
            SourceBitmap->SetSize(graphic->Width(), graphic->Height());
            graphic->Draw(*SourceBitmap, 0, 0);
        }
        if (graphic->Transparent()) {
            // Any other graphic shows its background, the brush colour, transparent.
            TransparencyColor = bitmap != nullptr
                                    ? bitmap->TransparentColor()
                                    : platform::ColorToRGB(SourceBitmap->BrushColor());
        }
    }
    // The owner's screen is refitted over all frames, because this frame's size may have changed
    // or dropped to 0.
    if (OwnerImage != nullptr) {
        OwnerImage->FitScreenToFrames();
    }
}

void TGIFFrame::SyncControlExtension() {
    UpdateControlBlock();
    // A frame with any extension block needs the 89a format, so the owner's version is raised to
    // 2.
    if (ExtensionList && !ExtensionList->empty() && OwnerImage != nullptr) {
        OwnerImage->FormatVersion = 2;
    }
}

void TGIFFrame::UpdateControlBlock() {
    TExtension* block = FindLastExtension(ExtensionList.get(), ekGraphicControl);
    // A control block is made only when a delay, a transparency or a disposal needs one. An
    // existing block is updated even when none of them does.
    if (block == nullptr && (DelayMs > 0 || TransparencyColor != clNone || DisposalCode != 0)) {
        auto created = std::make_unique<TExtension>();
        created->BlockKind = ekGraphicControl;
        created->FixedBlock[0] = 4; // block size; packed fields, delay, index 0
        created->FixedBlock[5] = 0; // terminator
        block = created.get();
        if (!ExtensionList) {
            ExtensionList = std::make_unique<TExtensionList>();
        }
        ExtensionList->push_back(std::move(created));
    }
    if (block != nullptr) {
        std::uint8_t& packed = block->FixedBlock[1];
        // The delay is stored in hundredths of a second, so DelayMs 250 becomes 25 and anything
        // below 10 ms is dropped.
        platform::PutLE16(&block->FixedBlock[2], static_cast<std::uint16_t>(DelayMs / 10));
        const std::int32_t index = IndexOfColor(SharedItem->FrameColorTable, TransparencyColor);
        // The transparency flag is set only when the colour is found in the frame's table.
        // Otherwise the flag is cleared and the old index byte stays.
        if (index >= 0) {
            block->FixedBlock[4] = static_cast<std::uint8_t>(index);
            packed |= 0x01;
        } else {
            packed &= static_cast<std::uint8_t>(~0x01);
        }
        // Bits 2 to 4 hold the disposal code: 0xE3 clears them, and code 2 then gives 0x08.
        packed = static_cast<std::uint8_t>((packed & 0xE3) | ((DisposalCode * 4) & 0xFF));
    }
    if (ExtensionList) {
        // Comment blocks without text are removed. The loop walks backwards so that each erase
        // shifts only entries already checked.
        for (std::size_t i = ExtensionList->size(); i-- > 0;) {
            const TExtension* e = (*ExtensionList)[i].get();
            if (e != nullptr && e->BlockKind == ekComment &&
                (!e->SubBlockTexts || e->SubBlockTexts->Empty())) {
                ExtensionList->erase(ExtensionList->begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
}

void TGIFFrame::EncodeFromBitmap() {
    if (!SourceBitmap || SourceBitmap->Empty()) {
        RaiseGifError(SGIFNoData);
    }
    const TBitmap& bitmap = *SourceBitmap;
    const int bits = bitmap.BitsPerPixel();
    // Bitmaps of 8 bits or fewer are encoded with their own indices and a palette of 1 << bits
    // entries, so 4 bits gives 16. Entries the bitmap's palette does not supply keep a fresh
    // ColorTable's values.
    if (bits <= 8) {
        // An indexed bitmap keeps its palette and its indices.
        ColorTable palette;
        palette.EntryCount = 1 << bits;
        const std::vector<platform::TRGBQuad>& quads = bitmap.Palette();
        for (std::size_t i = 0; i < quads.size() && i < (std::size_t{1} << bits); ++i) {
            palette.Entries[i] = {quads[i].Red, quads[i].Green, quads[i].Blue};
        }
        platform::TBitmapInfoHeader header;
        header.biWidth = bitmap.Width();
        header.biHeight = bitmap.Height();
        header.biBitCount = static_cast<std::uint16_t>(bits);
        RowsInterlaced = false;
        EncodeItem(palette, header.biWidth, header.biHeight,
                   [&](platform::TStream& out, const TLzwProgress& progress) {
                       LzwEncodeBits(out, header, false, bitmap.Bits(), progress);
                   });
        return;
    }
    // Deeper bitmaps are reduced first. Bytes per pixel are bits / 8, so 24 bits gives 3, read in
    // blue-green-red order.
    const TPixelRows rows{bitmap.Bits(),   bitmap.Stride(), bitmap.Width(),
                          bitmap.Height(), bits / 8,        TChannelOrder::BlueGreenRed};
    const TReductionMethod method = ForceGrayscale ? rmGrayLevels : DefaultReductionMethod;
    TIndexedPicture picture;
    // A failure in the reduction is thrown before any of the frame's encoding state changes.
    ReduceToIndexed(rows, method, picture);
    if (method == rmGrayLevels) {
        ForceGrayscale = true;
    }
    ImportIndexed(picture);
}

void TGIFFrame::EncodeFromRows(const TPixelRows& rows) {
    TIndexedPicture picture;
    ReduceToIndexed(rows, DefaultReductionMethod, picture);
    ImportIndexed(picture);
}

void TGIFFrame::ImportIndexed(const TIndexedPicture& picture) {
    RowsInterlaced = false;
    EncodeItem(picture.Palette, picture.Width, picture.Height,
               [&](platform::TStream& out, const TLzwProgress& progress) {
                   LzwEncode(out, picture, false, progress);
               });
}

void TGIFFrame::EncodeItem(
    const ColorTable& palette, std::int32_t width, std::int32_t height,
    const std::function<void(platform::TStream&, const TLzwProgress&)>& encode) {
    TGIFItem& item = *SharedItem;
    item.FrameColorTable = palette;
    // An existing compressed stream is emptied and reused rather than replaced.
    if (!item.CompressedData) {
        item.CompressedData = std::make_unique<platform::TMemoryStream>();
    } else {
        item.CompressedData->SetSize(0);
    }
    // Room for the most the encoder can write (up to a bound), so that the
    // data is never copied as it grows; pages that stay unused cost nothing.
    constexpr std::size_t kMostReserved = std::size_t{32} << 20;
    item.CompressedData->Reserve(std::min(LzwDataBound(width, height), kMostReserved));
    TLzwProgress progress;
    // Progress is relayed only when the owner has a handler; otherwise the encoder gets the
    // default-constructed progress.
    if (OwnerImage != nullptr && OwnerImage->OnProgress()) {
        TGIFImage* owner = OwnerImage;
        progress = [owner](TProgressStage stage, std::uint8_t percent, const std::string& text) {
            RelayProgress(owner, stage, percent, text);
        };
    }
    try {
        encode(*item.CompressedData, progress);
    } catch (const platform::EAbort&) {
        ResetFrame();
        throw;
    }
    item.BitDepth = 1;
    // The depth is the fewest bits, at least 1, whose power of two covers the table: 256 entries
    // give 8, 200 give 8, and 2 or fewer give 1.
    while ((1 << item.BitDepth) < item.FrameColorTable.EntryCount) {
        ++item.BitDepth;
    }
    // The first frame encoded while the image has no global table supplies that table and uses it.
    // Every later frame is written with a local table, even an identical one.
    if (OwnerImage != nullptr && OwnerImage->SharedData->GlobalColorTable.EntryCount == 0) {
        OwnerImage->SharedData->GlobalColorTable = item.FrameColorTable;
        OwnerImage->SharedData->GlobalBitDepth = item.BitDepth;
        HasLocalColorTable = false;
    } else {
        HasLocalColorTable = true;
    }
    item.PixelWidth = width;
    item.PixelHeight = height;
    if (OwnerImage != nullptr) {
        // Offset and size are added in 64 bits so that the sum cannot overflow.
        OwnerImage->GrowScreen(std::int64_t{item.PixelWidth} + ImageLeft,
                               std::int64_t{item.PixelHeight} + ImageTop);
    }
}

void RelayProgress(TGIFImage* image, TProgressStage stage, std::uint8_t percentDone,
                   const std::string& message) {
    if (image != nullptr) {
        // Each stage is reported to the image with an empty rectangle.
        image->Progress(*image, stage, percentDone, false, platform::TRect{}, message);
    }
}

} // namespace gif
