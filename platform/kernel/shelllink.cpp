// The shell link stand-in: the saved "shortcut file" is a symbolic link to the target folder,
// which is what Linux file managers open.
#include "platform/kernel/shelllink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/kernel/codepage.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/host_paths.h"
#include "platform/kernel/name_lookup.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/user_dirs.h"

namespace win {

namespace {

thread_local int t_comInitialisations = 0;

HRESULT LastErrorResult() {
    const DWORD code = GetLastError();
    return code == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(code);
}

// A new symbolic link beside the final name, renamed over it so that an existing file or
// link there is replaced in one step.
HRESULT ReplaceWithLink(const std::string& hostTarget, const std::string& hostLink) {
    const std::string folder = detail::HostParent(hostLink);
    const detail::FolderStamp before = detail::StampOf(folder);
    if (!before.valid) {
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    }
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "/.shortcut-%ld-%u-%08x.tmp", static_cast<long>(getpid()),
                      counter.fetch_add(1), static_cast<unsigned>(random()));
        const std::string temp = (folder == "/" ? "" : folder) + name;
        if (symlink(hostTarget.c_str(), temp.c_str()) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return HRESULT_FROM_WIN32(ErrorFromErrno(errno));
        }
        if (rename(temp.c_str(), hostLink.c_str()) != 0) {
            const int err = errno;
            unlink(temp.c_str());
            return HRESULT_FROM_WIN32(ErrorFromErrno(err));
        }
        detail::NoteNameAdded(folder, detail::HostBaseName(hostLink), before);
        return S_OK;
    }
    return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
}

// The reader's desktop folder, made when missing: on the platform it always exists, and a text
// that promises a shortcut on the desktop must stay true. The default name is looked up
// without regard to case like every other.
std::optional<std::string> DesktopFolder(const std::string& home) {
    std::string desktop = detail::DesktopDir(home);
    if (desktop == home + "/Desktop") {
        desktop = detail::ResolveNames(home, {"Desktop"}).host;
    }
    std::error_code error;
    std::filesystem::create_directories(desktop, error);
    if (error || !std::filesystem::is_directory(desktop, error)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    return desktop;
}

// The host path of a link's name. "Desktop" in the Windows directory (C:\) is the reader's
// desktop folder; every other folder (Favorites, ...) stays where the path says.
std::optional<std::string> LinkHostPath(const std::string& windowsPath) {
    const std::optional<detail::FullPath> full = detail::FullWindowsPath(windowsPath);
    const std::optional<std::string> home = DriveRoot('C');
    if (!full || !home || full->drive != 'C' || full->parts.size() < 2 ||
        CharUpper(full->parts.front()) != "DESKTOP") {
        return HostPath(windowsPath);
    }
    const std::optional<std::string> desktop = DesktopFolder(*home);
    if (!desktop) {
        return std::nullopt;
    }
    return detail::ResolveNames(*desktop, {full->parts.begin() + 1, full->parts.end()}).host;
}

class ShellLink final : public IShellLink, public IPersistFile {
  public:
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IShellLink) {
            *object = static_cast<IShellLink*>(this);
        } else if (iid == IID_IPersistFile) {
            *object = static_cast<IPersistFile*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    DWORD AddRef() override { return ++m_nReferences; }

    DWORD Release() override {
        const DWORD left = --m_nReferences;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // Kept as a full Windows-form path, made absolute against the directory current now.
    HRESULT SetPath(const char* target) override {
        if (target == nullptr) {
            return E_INVALIDARG;
        }
        const std::optional<detail::FullPath> full = detail::FullWindowsPath(target);
        if (!full) {
            return LastErrorResult();
        }
        m_strPath = full->Windows();
        return S_OK;
    }

    HRESULT SetDescription(const char* description) override {
        if (description == nullptr) {
            return E_INVALIDARG;
        }
        m_strDescription = description;
        return S_OK;
    }

    HRESULT Save(const WCHAR* fileName, BOOL /*remember*/) override {
        if (fileName == nullptr) {
            return E_INVALIDARG;
        }
        if (m_strPath.empty()) {
            return E_FAIL;
        }
        const std::optional<std::string> hostTarget = HostPath(m_strPath);
        const std::optional<std::string> hostLink = LinkHostPath(WideToUtf8(fileName));
        if (!hostTarget || !hostLink) {
            return LastErrorResult();
        }
        return ReplaceWithLink(*hostTarget, *hostLink);
    }

  private:
    ~ShellLink() override = default;

    std::atomic<DWORD> m_nReferences{0};
    std::string m_strPath;
    std::string m_strDescription;
};

}  // namespace

HRESULT CoInitialize(void* /*reserved*/) {
    return t_comInitialisations++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_comInitialisations > 0) {
        --t_comInitialisations;
    }
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid,
                         void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (t_comInitialisations == 0) {
        return CO_E_NOTINITIALIZED;
    }
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    if (clsid != CLSID_ShellLink || (context & CLSCTX_INPROC_SERVER) == 0) {
        return REGDB_E_CLASSNOTREG;
    }
    auto* link = new ShellLink;
    link->AddRef();
    const HRESULT result = link->QueryInterface(iid, object);
    link->Release();  // the object lives on only through the interface it was asked for
    return result;
}

}  // namespace win
