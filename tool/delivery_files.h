#pragma once
// SETUP.INI and SETUP.TXT of a delivery folder, found and read as Setup finds and reads them
// (platform/kernel/small_file.h): the name in any letter case, only a regular file, the first
// 8192 bytes in their encoding split into lines.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/config_text.h"

// How much of a configuration file the tool keeps for its notes and rewrites; Setup reads the
// first kConfigReadLimit bytes of any size.
inline constexpr std::size_t kDeliveryFileKeepLimit = std::size_t(16) << 20;

struct DeliveryFile {
    std::string strName;      // the name Setup looks for, "Setup.ini" or "Setup.txt"
    std::string strHostPath;  // where it was found; empty when it was not
    bool bFound = false;      // Setup would not say "Can't find"
    bool bOpened = false;     // Setup would not say "Can't open" either
    std::string strProblem;   // why it cannot be read, when it is found and not opened
    std::string strBytes;     // the file, up to kDeliveryFileKeepLimit (Setup reads 8192 bytes)
    std::uint64_t nSize = 0;  // the whole file's size
    bool bCut = false;        // strBytes holds only the first kDeliveryFileKeepLimit bytes
    ConfigText read;          // what Setup reads of it: the lines are places in read.strText
    std::vector<ConfigLineSpan> lines;
    CTextTable table;  // what Setup's table holds
};

// Reads "Setup.ini" or "Setup.txt" of a delivery's host folder.
DeliveryFile ReadDeliveryFile(const std::string& hostFolder, const std::string& name);

// The host path of a folder below the delivery named in Windows form ("Files\Code"), found in
// any letter case; nullopt when the path is not a name Setup could use.
std::optional<std::string> HostPathBelow(const std::string& hostFolder,
                                         const std::string& windowsName);
