// Text at the Windows API: the program keeps names in UTF-8, the wide-character calls
// take UTF-16; and the system's message for an error code, in UTF-8. Windows only.
#pragma once

#ifdef _WIN32

#include <string>
#include <string_view>

namespace velmora {

// False (and out empty) when the text is not valid UTF-8 or holds a NUL, which would end
// a name early.
bool Utf8ToWide(std::string_view text, std::wstring& out);
std::string WideToUtf8(std::wstring_view text);

// The system's message for a GetLastError code, without its trailing period and line
// break; module names the DLL whose messages to search first (WinHTTP's, say), or none.
std::string WinErrorText(unsigned long code, const wchar_t* module = nullptr);

}  // namespace velmora

#endif  // _WIN32
