// A GIF file as plain data: the logical screen, the colour tables, the frames
// with their extension blocks and image data, the closing comment. The image
// model fills one of these, and WriteGifFile turns it into the bytes of the
// file; nothing here knows of bitmaps, reduction or the model's classes.
#pragma once

#include "gif/ColorTable.h"
#include "platform/Streams.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gif {

// Block labels of the extension blocks the writer knows.
enum class TGifBlockLabel : std::uint8_t {
    GraphicControl = 0xF9,
    PlainText = 0x01,
    Application = 0xFF,
    Comment = 0xFE,
};

// One extension block: introducer and Label, then Fixed as it stands (the
// block's size byte and the bytes it counts; graphic control blocks carry
// their terminator there too), then SubBlocks, each text one data sub-block
// of at most 255 bytes (longer texts are cut, empty ones write nothing), and
// a terminator when HasSubBlocks.
struct TGifExtensionBlock {
    TGifBlockLabel Label = TGifBlockLabel::Comment;
    std::vector<std::uint8_t> Fixed;
    bool HasSubBlocks = true;
    std::vector<std::string> SubBlocks;
};

// One image: its extension blocks, the image descriptor, an optional local
// colour table and the image data exactly as it follows the descriptor
// (minimum code size, sub-blocks, terminator). ImageData is not owned.
struct TGifFrameData {
    std::vector<TGifExtensionBlock> Extensions;
    std::uint16_t Left = 0;
    std::uint16_t Top = 0;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    bool Interlaced = false;
    bool HasLocalTable = false;
    ColorTable LocalTable;           // written when HasLocalTable: EntryCount entries
    std::uint8_t LocalTableBits = 1; // the descriptor's size field + 1
    std::span<const std::uint8_t> ImageData;
};

// The whole file. Version: 0 writes the signature alone, 1 "87a", 2 "89a".
// The global table is written with its EntryCount entries; ScreenFlags is the
// logical screen descriptor's packed byte as it stands.
struct TGifFileData {
    std::uint8_t Version = 1;
    std::uint16_t ScreenWidth = 0;
    std::uint16_t ScreenHeight = 0;
    std::uint8_t ScreenFlags = 0;
    std::uint8_t BackgroundIndex = 0;
    std::uint8_t PixelAspect = 0;
    ColorTable GlobalTable;
    bool Looping = false; // an application block "NETSCAPE2.0" with LoopCount
    std::uint16_t LoopCount = 0;
    std::vector<TGifFrameData> Frames;
    std::vector<std::string> Comments; // one comment block before the trailer when any
};

// The number of bytes WriteGifFile writes for file.
std::size_t GifFileSize(const TGifFileData& file);

// Writes file at destination's position, each block in one write and the
// image data straight from where it lies: the destination's own buffer (a
// file's) is the only one the bytes pass through.
void WriteGifFile(platform::TStream& destination, const TGifFileData& file);

} // namespace gif
