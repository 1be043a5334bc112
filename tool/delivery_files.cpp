/*
 * Finds a delivery file below a host folder and reads it into a DeliveryFile: raw bytes first,
 * then the decoded text, its lines and the table of settings made from that text.
 */
#include "tool/delivery_files.h"

#include <utility>

#include "platform/kernel/paths.h"
#include "platform/kernel/small_file.h"

std::optional<std::string> HostPathBelow(const std::string& hostFolder,
                                         const std::string& windowsName) {
    // Without this an empty name would lead to the folder itself.
    if (windowsName.empty()) {
        return std::nullopt;
    }
    return win::HostPath(win::WindowsPath(hostFolder) + "\\" + windowsName);
}

DeliveryFile ReadDeliveryFile(const std::string& hostFolder, const std::string& name) {
    DeliveryFile file;
    file.strName = name;
    const std::optional<std::string> path = HostPathBelow(hostFolder, name);
    win::SmallFile read =
        path ? win::ReadSmallFile(*path, kDeliveryFileKeepLimit, win::PastLimit::Cut)
             : win::SmallFile{};
    if (read.status == win::SmallFileStatus::Missing) {
        return file;
    }
    file.bFound = true;
    file.strHostPath = *path;
    // Found but not opened: Prepare relies on this difference to tell an unreadable SETUP.INI from
    // a folder that has none.
    if (read.status != win::SmallFileStatus::Read) {
        file.strProblem = win::SmallFileProblem(read, kDeliveryFileKeepLimit);
        return file;
    }
    file.bOpened = true;
    file.strBytes = std::move(read.strBytes);
    file.nSize = read.nSize;
    file.bCut = read.bPastLimit;
    file.read = DecodeConfigBytes(file.strBytes);
    file.lines = FindConfigLines(file.read.strText);
    SplitConfigText(file.read.strText, file.table);
    return file;
}
