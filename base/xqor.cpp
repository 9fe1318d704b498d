#include "base/xqor.h"

XQor::XQor(HRESULT hr) : m_hr(hr), m_message(hr) {}

XQor::XQor(HRESULT hr, const Qor::String& message) : m_hr(hr), m_message(message) {}

XQor::~XQor() = default;

const char* XQor::what() const noexcept { return m_message.NarrowStr(); }

Qor::String XQor::GetMessage() const { return m_message; }

void ThrowXQor(HRESULT hr) { throw XQor(hr); }
