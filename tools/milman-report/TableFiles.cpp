/*
 * Adds a rendered document to a unit of files as a writer that sends its bytes, in full, to the
 * unit's stream.
 */
#include "tools/milman-report/TableFiles.h"

#include "platform/Streams.h"

namespace milman_report {

void AddPdf(platform::TAtomicFileSet& files, const std::string& path, const QByteArray& bytes) {
    files.Add(path, [&bytes](platform::TStream& stream) {
        stream.WriteBuffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    });
}

} // namespace milman_report
