#include "core/settings_findings.h"

#include <cstdint>
#include <string>
#include <utility>

#include "core/config.h"
#include "core/numbers.h"
#include "platform/kernel/codepage.h"

namespace {

// Messages are built by concatenation: a line from the file is never used as a format.
std::string IllegalCharacterMessage(const std::string& entry, std::string_view character) {
    return "The '" + entry + "' entry in SETUP.INI is invalid because\nit contains the illegal " +
           "character '" + std::string(character) +
           "'.\n(Directory names cannot contain this character.)";
}

std::string DriveFormMessage(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI looks suspicious.\nIt should be an entry like 'C:\\Quorind'.";
}

std::string ShortcutFolderMessage(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI looks suspicious.\nIt should be either 'NULL,' 'Favorites,' or "
           "'Desktop.'";
}

std::string SizeCharacterMessage(const std::string& entry, std::string_view character) {
    return "The '" + entry + "' entry in SETUP.INI invalid because\nit contains the illegal " +
           "character '" + std::string(character) +
           "'.\n(This entry is the total size of the installed files.)";
}

std::string SizeRangeMessage(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI is suspiciously small or large.\n(This entry is the total size "
           "of the installed files.)";
}

std::string CompressionMessage(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI is invalid.\nIt should be either 'COMPRESSED' or 'Uncompressed'.";
}

const char kSuspiciousMessage[] =
    "At least one entry in SETUP.INI is suspicious.\nSetup will continue, but the results will be "
    "unpredictable.";

// The control characters 1 to 31, '?', '*' and ':'.
bool IsIllegalInFolderName(char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte >= 1 && byte <= 31) || c == '?' || c == '*' || c == ':';
}

std::size_t FindIllegalCharacter(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (IsIllegalInFolderName(name[i])) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The character that starts at a position: a whole UTF-8 sequence when one starts there, so a
// message never shows half a letter; otherwise the single byte.
std::string_view CharacterAt(std::string_view text, std::size_t pos) {
    auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                                                        : 1;
    if (pos + length > text.size()) {
        return text.substr(pos, 1);
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) {
            return text.substr(pos, 1);
        }
    }
    return text.substr(pos, length);
}

}  // namespace

SettingsValidation FindSettingsProblems(const CTextTable& settings) {
    SettingsValidation result;
    const auto report = [&result](int line, std::string message) {
        result.findings.push_back({line, std::move(message)});
    };

    // Line 0, the source folder's name: no illegal character.
    const std::string source = LineOr(settings, 0);
    if (std::size_t bad = FindIllegalCharacter(source); bad != std::string::npos) {
        report(0, IllegalCharacterMessage(source, source.substr(bad, 1)));
    }

    // Line 1: a drive letter, a colon and a backslash.
    const std::string destination = LineOr(settings, 1);
    if (destination.size() < 3 || destination[1] != ':' || destination[2] != '\\') {
        report(1, DriveFormMessage(destination));
    }

    // Line 1: the folder part after the first three characters, whatever the drive form was.
    std::string folderPart = destination.size() > 3 ? destination.substr(3) : std::string();
    if (std::size_t bad = FindIllegalCharacter(folderPart); bad != std::string::npos) {
        report(1, IllegalCharacterMessage(folderPart, folderPart.substr(bad, 1)));
    }

    // Line 3, where the shortcut goes: one of three words in any case.
    std::string shortcutFolder = win::CharUpper(LineOr(settings, 3));
    if (shortcutFolder != "NULL" && shortcutFolder != "DESKTOP" && shortcutFolder != "FAVORITES") {
        report(3, ShortcutFolderMessage(shortcutFolder));
    }

    // Line 5, the total size: decimal digits only; the first other character is named.
    std::string size = win::CharUpper(LineOr(settings, 5));
    for (std::size_t i = 0; i < size.size(); ++i) {
        if (!IsDigit(size[i])) {
            report(5, SizeCharacterMessage(size, CharacterAt(size, i)));
            break;
        }
    }

    // Line 5 again: within the bounds, read as atol reads it, whatever the characters were.
    std::int32_t bytes = ReadLong(size);
    if (bytes < kSmallestTotalSize || bytes > kLargestTotalSize) {
        report(5, SizeRangeMessage(size));
    }

    // Line 6: compressed or not.
    std::string compression = win::CharUpper(LineOr(settings, 6));
    if (compression == "COMPRESSED") {
        result.compressed = win::TRUE;
    } else if (compression == "UNCOMPRESSED") {
        result.compressed = win::FALSE;
    } else {
        report(6, CompressionMessage(compression));
    }

    if (!result.findings.empty()) {
        report(SettingsFinding::kNoLine, kSuspiciousMessage);
    }
    return result;
}
