/*
 * Maps a delivery's host folder to a Windows path, joins the wanted name and maps the result back
 * to a host path, then reads that file whole and decodes it into text, line places and a table.
 * Each failure returns early, so bFound and bOpened tell how far the reading got.
 */
#include "tool/delivery_files.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/kernel/paths.h"

std::optional<std::string> HostPathBelow(const std::string& hostFolder,
                                         const std::string& windowsName) {
    if (windowsName.empty()) {
        return std::nullopt;
    }
    return win::HostPath(win::WindowsPath(hostFolder) + "\\" + windowsName);
}

DeliveryFile ReadDeliveryFile(const std::string& hostFolder, const std::string& name) {
    DeliveryFile file;
    file.strName = name;
    const std::optional<std::string> path = HostPathBelow(hostFolder, name);
    struct stat st {};
    if (!path || stat(path->c_str(), &st) != 0) {
        return file;
    }
    file.bFound = true;
    file.strHostPath = *path;
    // A folder or device of that name counts as found but not opened: strHostPath is set and
    // strBytes stays empty.
    if (!S_ISREG(st.st_mode)) {
        return file;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        return file;
    }
    file.strBytes.assign(std::istreambuf_iterator<char>(in), {});
    // After a read error strBytes may hold part of the file while bOpened is false, so test the
    // flag before using the bytes.
    if (in.bad()) {
        return file;
    }
    file.bOpened = true;
    file.read = DecodeConfigBytes(file.strBytes);
    file.lines = FindConfigLines(file.read.strText);
    SplitConfigText(file.read.strText, file.table);
    return file;
}
