// The in-memory GIF image: TGIFImage with its frames TGIFFrame, the shared
// records TGIFData (image level) and TGIFItem (frame level), and the extension
// blocks TExtension of a frame.
//
// Writing a bitmap as a GIF file takes two calls: Assign(bitmap), which keeps a
// copy of the bitmap in the image's one frame, and SaveToFile (or SaveToStream),
// which reduces the frame to at most 256 colours, compresses it and writes the
// file. AssignRows does the first step for true-colour rows kept elsewhere
// (a mapped file, a rendered image): it reduces and compresses them at once,
// reading them where they lie. Images and frames assigned from one another
// share their records by reference count; a change through one holder is seen
// by every holder.
#pragma once

#include "gif/ColorTable.h"
#include "gif/GifFile.h"
#include "gif/IndexedPicture.h"
#include "gif/Lzw.h"
#include "gif/PixelRows.h"
#include "platform/Bitmap.h"
#include "platform/Graphic.h"
#include "platform/SharedImage.h"
#include "platform/Streams.h"
#include "platform/StringList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gif {

using platform::clNone;
using platform::TColor;

// Image-level data, shared by images assigned from one another.
class TGIFData : public platform::TSharedImage {
public:
    platform::TStringList CommentLines;
    std::uint8_t PixelAspect = 0;
    std::uint8_t GlobalBitDepth = 0;
    // Kept because the image model names it: the colour resolution as read from
    // a file. Reading is not supported, so it stays 0; never written.
    std::uint8_t SourceColorResolution = 0;
    ColorTable GlobalColorTable;

protected:
    void FreeHandle() override { CommentLines.Clear(); }
};

// Frame-level data, shared by frames assigned from one another.
class TGIFItem : public platform::TSharedImage {
public:
    // The image data exactly as it follows the image descriptor in a file: LZW
    // minimum code size, data sub-blocks, terminator. Absent until encoded.
    std::unique_ptr<platform::TMemoryStream> CompressedData;
    std::int32_t PixelWidth = 0;
    std::int32_t PixelHeight = 0;
    // Kept because the image model names it: the descriptor's packed fields as
    // read from a file. Reading is not supported, so it stays 0; never written.
    std::uint8_t DescriptorFlags = 0;
    std::uint8_t BitDepth = 0; // bits of FrameColorTable, 1..8 once encoded
    ColorTable FrameColorTable;

protected:
    void FreeHandle() override {
        if (CompressedData) {
            CompressedData->SetSize(0);
        }
    }
};

enum TExtensionKind : std::uint8_t {
    ekGraphicControl = 0,
    ekPlainText = 1,
    ekApplication = 2,
    ekComment = 3
};

// One extension block of a frame. FixedBlock holds the block's fixed part as it
// follows the label in a file: a size byte, then the bytes it counts.
class TExtension : public platform::TPersistent {
public:
    const char* ClassName() const override { return "TExtension"; }

    TExtensionKind BlockKind = ekGraphicControl;
    std::unique_ptr<platform::TStringList> SubBlockTexts; // one per data sub-block
    std::array<std::uint8_t, 13> FixedBlock = {};

    // From another extension: its kind, fixed block and (when it has them) lines.
    void Assign(const platform::TPersistent* source) override;
};

using TExtensionList = std::vector<std::unique_ptr<TExtension>>;

// The last entry of kind; null when there is none or the list is absent.
TExtension* FindLastExtension(const TExtensionList* list, TExtensionKind kind);
void FreeExtensionList(std::unique_ptr<TExtensionList>& list);

class TGIFImage;

class TGIFFrame : public platform::TPersistent {
public:
    explicit TGIFFrame(TGIFImage* owner);
    ~TGIFFrame() override;

    const char* ClassName() const override { return "TGIFFrame"; }

    TGIFImage* OwnerImage;                           // not owned; may be null
    std::unique_ptr<platform::TBitmap> SourceBitmap; // the frame's own copy
    platform::TSharedRef<TGIFItem> SharedItem;       // never null
    std::unique_ptr<TExtensionList> ExtensionList;   // null when there are none
    std::int32_t ImageLeft = 0;
    std::int32_t ImageTop = 0;
    bool RowsInterlaced = false;
    // Kept because the image model names it: set when compressed data read
    // from a file is damaged. Reading is not supported, so it stays false.
    bool DataDamaged = false;
    bool ForceGrayscale = false; // reduce with rmGrayLevels
    TColor TransparencyColor = clNone;
    std::uint16_t DelayMs = 0;
    std::uint8_t DisposalCode = 0;
    bool HasLocalColorTable = false;

    // From a graphic: resets the frame and keeps a copy of it as SourceBitmap
    // (an empty graphic or none empties the frame). From another frame or image:
    // shares that frame's data.
    void Assign(const platform::TPersistent* source) override;

    // A fresh TGIFItem and default frame fields; SourceBitmap and ExtensionList stay.
    void ResetFrame();
    void RecreateBitmap();
    // SourceBitmap when it holds a picture; a frame that only has compressed
    // data cannot be decoded back (EInvalidGraphicOperation). Kept because the
    // image model names it; nothing in the write path needs it.
    platform::TBitmap& AcquireBitmap();
    std::int32_t FrameWidth() const;
    std::int32_t FrameHeight() const;
    // Brings the graphic control block up to date with DelayMs, TransparencyColor
    // and DisposalCode (creating it when one of them is set) and drops comment
    // blocks without lines; run before every write.
    void SyncControlExtension();

    // Reduces SourceBitmap to at most 256 colours when it is not indexed and
    // imports the result; message 61098 when there is no picture. The
    // bitmap's rows are read where they lie.
    void EncodeFromBitmap();
    // Reduces true-colour rows with the default method and imports the result.
    void EncodeFromRows(const TPixelRows& rows);
    // Takes the colour table and compresses the rows of an indexed picture.
    void ImportIndexed(const TIndexedPicture& picture);
    // ImportIndexed for a DIB stream (BMP file layout, 1, 4 or 8 bits per
    // pixel, 40-byte information header, palette of 2^bits entries).
    void ImportDib(platform::TMemoryStream& dib);

private:
    void AssignGraphic(const platform::TGraphic* graphic);
    // Assign from another frame, an image or any other source.
    void AssignShared(const platform::TPersistent* source);
    void AssignFrame(const TGIFFrame& source);
    // SyncControlExtension without its effect on the owner's FormatVersion.
    void UpdateControlBlock();
    // Makes palette the frame's colour table and encode's output (an image
    // data block) its compressed data, then sets the depth, the global table
    // and the logical screen as a new picture of width x height needs them.
    // An abort resets the frame.
    void EncodeItem(const ColorTable& palette, std::int32_t width, std::int32_t height,
                    const std::function<void(platform::TStream&, const TLzwProgress&)>& encode);
    friend class TGIFImage;
};

class TGIFImage : public platform::TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;

    const char* ClassName() const override { return "TGIFImage"; }

    platform::TSharedRef<TGIFData> SharedData; // never null
    std::uint8_t FormatVersion = 0;            // 0 undecided, 1 "87a", 2 "89a"
    std::vector<std::unique_ptr<TGIFFrame>> FrameList;
    std::int32_t ActiveFrameIndex = -1;
    TColor ScreenBackColor = clNone;
    bool LoopEnabled = false;
    std::uint16_t LoopCount = 1;

    // A bitmap becomes the image's one frame; another TGIFImage shares its data;
    // a TGIFFrame gives an image of that one frame; none resets the image.
    void Assign(const platform::TPersistent* source) override;
    // The picture of rows becomes the image's one frame, as Assign of a bitmap
    // holding it would make it, but encoded at once: the frame keeps the
    // compressed data and no bitmap, and the rows are free after the call.
    // Rows of no pixels give an empty frame, as an empty bitmap does.
    void AssignRows(const TPixelRows& rows);
    // Adds a frame holding graphic and returns its index, the new active frame.
    virtual std::int32_t AppendFrame(const platform::TGraphic* graphic);

    std::int32_t FrameCount() const { return static_cast<std::int32_t>(FrameList.size()); }
    TGIFFrame& FrameAt(std::int32_t index) {
        return *FrameList.at(static_cast<std::size_t>(index));
    }
    const TGIFFrame& FrameAt(std::int32_t index) const {
        return *FrameList.at(static_cast<std::size_t>(index));
    }

    void ResetImage();
    void ReleaseFrames();
    // The logical screen covers every frame (low 16 bits of each extent).
    void FitScreenToFrames();
    // Encodes every frame that has no compressed data yet and updates every
    // frame's graphic control block.
    void EncodePendingFrames();
    // The version a file written now gets: "89a" (2) when a frame has
    // extension blocks or the image has comments, else FormatVersion.
    std::uint8_t VersionToWrite() const;

    // 0 while the image is empty, otherwise the stored logical screen size.
    std::uint16_t LogicalScreenWidth() const { return Empty() ? 0 : screenWidth_; }
    std::uint16_t LogicalScreenHeight() const { return Empty() ? 0 : screenHeight_; }

    // True for another TGIFImage with the same TGIFData.
    bool Equals(const platform::TGraphic& other) const override;

    // The GIF file, written by WriteGifFile. Every frame is encoded and the
    // file described and checked before the first byte goes out, so a
    // picture or colour table fault writes nothing; a failing stream may have
    // taken part.
    void SaveToStream(platform::TStream& stream) override { WriteGifStream(stream, false); }
    // Reading GIF files is not supported (EInvalidGraphicOperation).
    void LoadFromStream(platform::TStream& stream) override;
    // The GIF file preceded by its length (32 bits).
    void WriteData(platform::TStream& stream) { WriteGifStream(stream, true); }
    // Kept because the image model names it; reading is not supported.
    void ReadData(platform::TStream& stream) { LoadFromStream(stream); }
    void WriteGifStream(platform::TStream& destination, bool sizePrefix);

protected:
    bool GetEmpty() const override;
    std::int32_t GetWidth() const override;
    std::int32_t GetHeight() const override;
    // The size of a GIF image follows its frames: both fail with message 61099.
    void DoSetWidth(std::int32_t value) override;
    void DoSetHeight(std::int32_t value) override;
    bool GetTransparent() const override;

private:
    friend class TGIFFrame;
    void GrowScreen(std::int64_t width, std::int64_t height);
    // Assign from another image, a frame or any other source.
    void AssignShared(const platform::TPersistent* source);
    // The file a write now gives, as plain data; fails with message 61096
    // for a global colour table whose size is not a power of two.
    TGifFileData DescribeFile() const;

    std::uint16_t screenWidth_ = 0;
    std::uint16_t screenHeight_ = 0;
};

// Forwards an encoder report to image's progress notification (sender image,
// redraw-now false, empty rectangle); a handler may throw EAbort to stop.
void RelayProgress(TGIFImage* image, TProgressStage stage, std::uint8_t percentDone,
                   const std::string& message);

} // namespace gif
