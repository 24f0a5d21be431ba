#pragma once
// The language-driver byte of a dBase table (header byte 29): the code page
// its texts are in, as dBase and the programs after it number them. The
// engine writes 0x57 (Windows ANSI, code page 1252: the program's own texts)
// into the tables it creates and stores texts as they come; the code that
// reads tables other programs wrote converts them (platform/rtl/CodePages.h).
#include <cstdint>

inline constexpr uint8_t DbfLanguageAnsi = 0x57;

// The code page the byte names: 437 and 850 for the DOS drivers of Western
// Europe and America, 1252 for the Windows ones (0x03, 0x57, 0x58, 0x59),
// the number of any other code page a dBase program marks (852, 866, 1250
// ...). 0 (no mark, as dBase III and many tools leave it) is taken as the
// program's own, 1252. A byte that names no code page gives 0.
int DbfCodePageOf(uint8_t LanguageDriver);
