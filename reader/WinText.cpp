/*
 * Converts between UTF-8 and UTF-16 by calling the Windows conversion twice, first to measure and
 * then to fill, and turns error codes into UTF-8 text the same way.
 */
#ifdef _WIN32

#include "reader/WinText.h"

#include "model/WindowsApi.h"

#include <climits>

namespace velmora {

bool Utf8ToWide(std::string_view text, std::wstring& out) {
    out.clear();
    if (text.empty()) return true;
    if (text.size() > INT_MAX || text.find('\0') != std::string_view::npos) return false;
    const int size = static_cast<int>(text.size());
    // Given an explicit size, the call counts no terminator, so units is exactly the length of
    // out; invalid UTF-8 yields 0 while out is still empty.
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (units <= 0) return false;
    out.resize(static_cast<std::size_t>(units));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, out.data(), units);
    return true;
}

// Failure has no signal of its own here: text longer than INT_MAX units gives the same empty
// string as empty text.
std::string WideToUtf8(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int count = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), count, out.data(), size, nullptr, nullptr);
    return out;
}

std::string WinErrorText(unsigned long code, const wchar_t* module) {
    wchar_t* buffer = nullptr;
    // No insert arguments are passed, so placeholders such as %1 must stay unexpanded.
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // Finds only a DLL already loaded in the process and takes no reference, so nothing is
    // released.
    HMODULE from = module ? GetModuleHandleW(module) : nullptr;
    if (from) flags |= FORMAT_MESSAGE_FROM_HMODULE;
    DWORD units = FormatMessageW(flags, from, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", units);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty()) return "error " + std::to_string(code);
    return WideToUtf8(text);
}

}  // namespace velmora

#endif  // _WIN32
