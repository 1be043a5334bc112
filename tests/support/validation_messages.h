/*
 * Builds the expected texts by plain concatenation, so an entry such as "%s{0}%%?" comes out
 * unchanged. Each function takes the entry as the validation reports it, which for some lines
 * means already upper-cased; the summary names no entry and so is a constant.
 */
#pragma once
// The validation's messages, written out here once so that tests compare them byte for byte.
#include <string>

inline std::string M1(const std::string& entry, const std::string& character) {
    return "The '" + entry +
           "' entry in SETUP.INI is invalid because\nit contains the illegal "
           "character '" +
           character + "'.\n(Directory names cannot contain this character.)";
}
inline std::string M2(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI looks suspicious.\nIt should be an entry like 'C:\\Quorind'.";
}
inline std::string M3(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI looks suspicious.\nIt should be either 'NULL,' 'Favorites,' or "
           "'Desktop.'";
}
// The character is a string because it can be longer than one byte: a size ending in an accented
// letter is reported with the two bytes C3 89.
inline std::string M4(const std::string& entry, const std::string& character) {
    return "The '" + entry +
           "' entry in SETUP.INI invalid because\nit contains the illegal "
           "character '" +
           character + "'.\n(This entry is the total size of the installed files.)";
}
// Serves both ends of the range: 59999 and 620000001 give the same wording.
inline std::string M5(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI is suspiciously small or large.\n(This entry "
           "is the total size of the installed files.)";
}
inline std::string M6(const std::string& entry) {
    return "The '" + entry +
           "' entry in SETUP.INI is invalid.\nIt should be either 'COMPRESSED' or 'Uncompressed'.";
}
inline const std::string kM7 =
    "At least one entry in SETUP.INI is suspicious.\nSetup will continue, but the results will be "
    "unpredictable.";
