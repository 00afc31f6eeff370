// Exception classes of the platform layer. Every failure of the program travels
// as one of these; the message is UTF-8 text shown to the user as it stands.
#pragma once

#include "platform/Messages.h"

#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Ends an operation silently: the top-level handler shows nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception(SOutOfMemory) {}
};

class EStreamError : public Exception {
    using Exception::Exception;
};

// "Cannot create file <path>", then ": <reason>" when the reason is known
// (the system's text for the error, e.g. "No space left on device").
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& path, const std::string& reason = {})
        : EStreamError(WithReason(FormatMessage(SCreateFileError, {path}), reason)) {}
};

// "Cannot open file <path>", then ": <reason>" when the reason is known.
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& path, const std::string& reason = {})
        : EStreamError(WithReason(FormatMessage(SOpenFileError, {path}), reason)) {}
};

class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};

class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
};

class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

class EInvalidGraphicOperation : public Exception {
    using Exception::Exception;
};

class EConvertError : public Exception {
    using Exception::Exception;
};

} // namespace platform
