// Fuzz target of the Windows-path mapping. The input is a path, a zero byte and a name. The
// path, however it is written, never resolves outside the root of its drive: C: is a fresh home
// folder, and only a path on drive Z: may leave it. A name that passes IsSingleName, put after a
// folder (as the copy builds a target) or used alone (as it opens a source), is one component,
// byte for byte: never taken apart, never leading elsewhere.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/paths.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The home folder's name, kept where the exit handler can still read it.
char* HomeName() {
    static char name[] = "/tmp/setup-fuzz-paths-XXXXXX";
    return name;
}

void RemoveHome() {
    rmdir(HomeName());
}

// An empty home folder as drive C:, also its current folder and the current drive.
const std::string& Home() {
    static const std::string home = [] {
        Check(mkdtemp(HomeName()) != nullptr);
        setenv("HOME", HomeName(), 1);
        Check(chdir(HomeName()) == 0);
        std::atexit(RemoveHome);
        return std::string(HomeName());
    }();
    return home;
}

bool IsUnder(const std::string& path, const std::string& root) {
    return path.compare(0, root.size(), root) == 0 &&
           (path.size() == root.size() || path[root.size()] == '/');
}

bool OnDriveZ(std::string_view path) {
    return path.size() >= 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':';
}

void CheckPath(std::string_view path) {
    const std::optional<std::string> host = win::HostPath(path);
    if (host && !OnDriveZ(path)) {
        Check(IsUnder(*host, Home()));
    }
}

void CheckName(const std::string& name) {
    if (!win::IsSingleName(name)) {
        return;
    }
    const std::optional<std::string> target = win::HostPath("C:\\Book\\" + name);
    if (target) {
        Check(*target == Home() + "/Book/" + name);
        Check(win::WindowsPath(*target) == "C:\\Book\\" + name);
    }
    const std::optional<std::string> source = win::HostPath(name);
    if (source) {
        Check(*source == Home() + "/" + name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Home();
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = in.find('\0');
    const std::string_view path = in.substr(0, zero);
    std::string_view name = zero == std::string_view::npos ? in : in.substr(zero + 1);
    name = name.substr(0, name.find('\0'));
    CheckPath(path);
    CheckName(std::string(name));
    return 0;
}
