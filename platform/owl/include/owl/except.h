// OWL's exceptions: xmsg (a narrow message) and TXOwl with its derived kinds.
#pragma once

#include <owl/defs.h>

#include <stdexcept>
#include <string>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class xmsg : public std::exception {
public:
    explicit xmsg(const std::string& message) : Message(message) {}
    const char* what() const noexcept override { return Message.c_str(); }
    const std::string& why() const { return Message; }

private:
    std::string Message;
};

class TXBase : public xmsg {
public:
    explicit TXBase(const std::string& message) : xmsg(message) {}
};

class TXOwl : public TXBase {
public:
    explicit TXOwl(const std::string& message, unsigned resId = 0) : TXBase(message), ResId(resId) {}
    unsigned GetErrorCode() const { return ResId; }

    unsigned ResId;
};

// A module could not be loaded, or an entry point of it was not found.
class TXInvalidModule : public TXOwl {
public:
    explicit TXInvalidModule(const std::string& name) : TXOwl("invalid module: " + name) {}
};

// A window (or dialog) could not be created.
class TXWindow : public TXOwl {
public:
    explicit TXWindow(const std::string& message) : TXOwl(message) {}
};

// A GDI object or device context could not be made.
class TXGdi : public TXOwl {
public:
    explicit TXGdi(const std::string& message) : TXOwl(message) {}
};

// The clipboard could not be opened when it had to be.
class TXClipboard : public TXOwl {
public:
    explicit TXClipboard(const std::string& message) : TXOwl(message) {}
};

} // namespace owl
PLATFORM_VISIBLE_END
