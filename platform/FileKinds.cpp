/*
 * Turns a file kind into the phrase a message uses for a file that is not regular.
 */
#include "platform/FileSystem.h"

namespace platform {

const char* KindText(TFileKind kind) {
    switch (kind) {
    case TFileKind::Folder:
        return "a folder";
    case TFileKind::Fifo:
        return "a FIFO";
    case TFileKind::Device:
        return "a device";
    case TFileKind::Socket:
        return "a socket";
    // Regular files, links and other kinds all share the generic phrase.
    case TFileKind::Regular:
    case TFileKind::Link:
    case TFileKind::Other:
        break;
    }
    return "a special file";
}

} // namespace platform
