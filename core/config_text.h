#pragma once
// What Setup reads of SETUP.INI or SETUP.TXT: the first kConfigReadLimit bytes of the file, in
// the encodings editors write, up to the first NUL. Start-up and the publisher's check both read
// the files through this, so that both see the same lines.
#include <cstddef>
#include <string>
#include <string_view>

enum class ConfigEncoding {
    Bytes,              // taken as they are: UTF-8, or 8-bit text that is shown as Windows-1252
    Utf8WithMark,       // UTF-8 after a byte-order mark, which is skipped
    Utf16LittleEndian,  // after its byte-order mark, turned into UTF-8
    Utf16BigEndian,
};

struct ConfigText {
    ConfigEncoding encoding = ConfigEncoding::Bytes;
    std::string strText;         // what is split into lines (core/config.h)
    bool bCutAtNul = false;      // a NUL ended the text before the read did
    std::size_t nTextStart = 0;  // for Bytes and Utf8WithMark, the file's byte where strText begins
};

// The text of a file's bytes; bytes past kConfigReadLimit count as never read.
ConfigText DecodeConfigBytes(std::string_view fileBytes);

// True for the encodings whose text is not the file's own bytes from nTextStart on.
bool IsUtf16(ConfigEncoding encoding);
