// Where libxlsxwriter puts a workbook while it is written: the file it
// assembles the workbook in, and the scratch files it keeps rows and parts
// in. Each system has its own (XlsxScratchPosix.cpp, XlsxScratchWin32.cpp).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace platform {
class TStream;
}

namespace tables {

// Throws the failure of writing a workbook: "Cannot write the workbook: <reason>".
[[noreturn]] void FailWorkbook(const std::string& reason);

// The file that the library writes the workbook into by its name, and that is
// then copied onto the caller's stream. It goes with this object.
class TWorkbookFile {
public:
    TWorkbookFile();
    ~TWorkbookFile();
    TWorkbookFile(const TWorkbookFile&) = delete;
    TWorkbookFile& operator=(const TWorkbookFile&) = delete;

    const std::string& Path() const;
    void CopyTo(platform::TStream& stream) const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// The scratch files of the workbook that this thread writes while the object
// lives: in the folder of `beside`, or in memory when it is empty, where the
// system allows.
class TScratch {
public:
    explicit TScratch(const std::string& beside);
    ~TScratch();
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;

    // Throws the first failure of a scratch file, if there was one.
    void ThrowIfFailed() const;
    // Whether `stream` is a scratch file whose writing is checked.
    bool Owns(std::FILE* stream) const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

} // namespace tables
