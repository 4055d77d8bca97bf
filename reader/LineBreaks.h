// Line breaks made CR LF as text is appended piece by piece (a file read in blocks):
// a CR at the end of one piece and an LF at the start of the next are one line break.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

class TCrLfAppender {
public:
    // Appends to Out, which is not let grow past MaxBytes: ELimitError, raised before
    // the bytes that would pass it are appended.
    TCrLfAppender(std::string& Out, std::size_t MaxBytes) : FOut(Out), FMaxBytes(MaxBytes) {}
    // The piece with its line breaks CR, LF and CR LF each made CR LF.
    void Append(std::string_view Piece);

private:
    std::string& FOut;
    std::size_t FMaxBytes;
    bool FAfterCr = false;  // the last piece ended with a CR: an LF first in the next is its pair
};

}  // namespace velmora
