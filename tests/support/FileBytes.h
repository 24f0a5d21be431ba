#pragma once
// A file's bytes, as the tests compare what was written.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

// Every byte of the file; empty when there is none to read.
inline std::string ReadBytes(const std::filesystem::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes of a table's file that hold its rows: its record count and what
// follows the first 32 bytes of its header (a write session's own header
// bytes, its date among them, left out).
inline std::string TableRowBytes(const std::filesystem::path& Dbf) {
    const std::string bytes = ReadBytes(Dbf);
    return bytes.size() < 32 ? bytes : bytes.substr(4, 4) + bytes.substr(32);
}

// The lengths of a table's header and of its records, as the bytes of its
// file give them (bytes 8-9 and 10-11, low byte first).
inline size_t TableHeaderLength(std::string_view Dbf) {
    return size_t(uint8_t(Dbf[8]) | (uint8_t(Dbf[9]) << 8));
}
inline size_t TableRecordLength(std::string_view Dbf) {
    return size_t(uint8_t(Dbf[10]) | (uint8_t(Dbf[11]) << 8));
}
