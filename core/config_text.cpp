/*
 * Turns the raw bytes of a configuration file into the text that is split into lines. The
 * byte-order mark selects the encoding, and without one the bytes are taken unchanged.
 */
#include "core/config_text.h"

#include "core/config.h"
#include "platform/kernel/codepage.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

}  // namespace

ConfigText DecodeConfigBytes(std::string_view fileBytes) {
    // The limit applies before decoding, so it counts the file's bytes, mark included, and not
    // those of the UTF-8 result.
    const std::string_view bytes = fileBytes.substr(0, kConfigReadLimit);
    ConfigText text;
    if (bytes.starts_with(kUtf8Mark)) {
        text.encoding = ConfigEncoding::Utf8WithMark;
        text.nTextStart = kUtf8Mark.size();
        text.strText = bytes.substr(kUtf8Mark.size());
    } else if (bytes.starts_with(kUtf16LittleMark) || bytes.starts_with(kUtf16BigMark)) {
        const bool big = bytes.starts_with(kUtf16BigMark);
        text.encoding = big ? ConfigEncoding::Utf16BigEndian : ConfigEncoding::Utf16LittleEndian;
        text.strText = win::Utf16ToUtf8(bytes.substr(kUtf16BigMark.size()), big);
    } else {
        text.strText = bytes;
    }
    // This must follow the decoding: in UTF-16 an ordinary "A" already holds a zero byte.
    if (const std::size_t nul = text.strText.find('\0'); nul != std::string::npos) {
        text.strText.resize(nul);
        text.bCutAtNul = true;
    }
    return text;
}

bool IsUtf16(ConfigEncoding encoding) {
    return encoding == ConfigEncoding::Utf16LittleEndian ||
           encoding == ConfigEncoding::Utf16BigEndian;
}
