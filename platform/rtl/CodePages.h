#pragma once
// UTF-16 texts (rich edit and clipboard data arrive in it) to and from the
// program's Windows-1252. A character with no Windows-1252 byte becomes '?',
// as the system's conversion to the ANSI code page does.
//
// Texts of the DOS code pages 437 and 850, which tables written by DOS
// programs hold, to and from Windows-1252. Bytes below 128 are the same in
// all three; above, each byte is the character the code page gives it.
#include <string>
#include <string_view>

#include "platform/rtl/AnsiString.h"

AnsiString WideToAnsi(std::u16string_view Wide);
std::u16string AnsiToWide(std::string_view Ansi);

// Whether texts of that code page can be converted: 437, 850 and 1252.
bool IsConvertibleCodePage(int CodePage);
// Text of CodePage as Windows-1252 (1252 and any code page not convertible:
// as it is). A character Windows-1252 lacks becomes '?', and *Lost (when
// given) is the position of the first such byte, npos when there is none.
AnsiString CodePageToAnsi(std::string_view Text, int CodePage, size_t* Lost = nullptr);
// The reverse: Windows-1252 text in CodePage, a character the code page
// lacks becoming '?'.
std::string AnsiToCodePage(std::string_view Ansi, int CodePage, size_t* Lost = nullptr);
