// On Windows the library makes its scratch files itself, in the folder of
// temporary files, and the workbook is assembled in a named file there: the
// system has neither unnamed files nor streams over functions of our own, so
// the scratch files' writes are not checked one by one. A failure to write
// them shows when the workbook is assembled or copied.
#include "platform/Descriptor.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Wide.h"
#include "tables/XlsxScratch.h"

#include "platform/WindowsApi.h"

#include <vector>

namespace tables {

struct TWorkbookFile::TState {
    std::wstring Wide;
    std::string Path;
};

TWorkbookFile::TWorkbookFile() : state_(std::make_unique<TState>()) {
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
        ::GetTempFileNameW(folder, L"mlw", 0, name) == 0) {
        FailWorkbook(platform::WindowsErrorText(::GetLastError()));
    }
    state_->Wide = name;
    state_->Path = platform::Utf8(state_->Wide);
}

TWorkbookFile::~TWorkbookFile() {
    ::DeleteFileW(state_->Wide.c_str());
}

const std::string& TWorkbookFile::Path() const {
    return state_->Path;
}

void TWorkbookFile::CopyTo(platform::TStream& stream) const {
    const platform::TReadableFile file = platform::OpenRegularFile(
        state_->Path, [](const std::string& reason) { FailWorkbook(reason); });
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const std::size_t count =
            platform::ReadFully(file.Fd.Get(), buffer.data(), buffer.size(),
                                [](int error) { FailWorkbook(platform::SystemErrorText(error)); });
        if (count == 0) {
            break;
        }
        stream.WriteBuffer(buffer.data(), count);
    }
}

struct TScratch::TState {};

TScratch::TScratch(const std::string& /*beside*/) : state_(std::make_unique<TState>()) {}

TScratch::~TScratch() = default;

void TScratch::ThrowIfFailed() const {}

bool TScratch::Owns(std::FILE* /*stream*/) const {
    return true;
}

} // namespace tables
