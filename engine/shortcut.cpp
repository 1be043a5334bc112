#include "engine/shortcut.h"

#include <string>

#include "core/config.h"
#include "core/state.h"
#include "core/tree_rules.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

namespace {

// Holds one reference to an interface and releases it when it goes.
template <typename Interface>
class InterfaceRef {
  public:
    InterfaceRef() = default;
    ~InterfaceRef() {
        if (m_p != nullptr) {
            m_p->Release();
        }
    }
    InterfaceRef(const InterfaceRef&) = delete;
    InterfaceRef& operator=(const InterfaceRef&) = delete;

    void** Out() { return reinterpret_cast<void**>(&m_p); }
    Interface* operator->() const { return m_p; }

  private:
    Interface* m_p = nullptr;
};

// The Windows directory, a backslash unless it ends in one, setting 3, a backslash, setting 4
// and ".Lnk"; empty when there is no folder or name to make, or the path would not fit.
// Each setting is one name: one that a path would take apart ("..", a backslash) makes none,
// so the link lands only inside the folder that setting 3 names.
std::string ShortcutFilePath() {
    const std::string folder = Setting(3);
    const std::string name = Setting(4);
    if (!win::IsSingleName(folder) || !win::IsSingleName(name)) {
        return {};
    }
    char windowsFolder[win::MAX_PATH] = {};
    const win::UINT length = win::GetWindowsDirectory(windowsFolder, win::MAX_PATH);
    if (length == 0 || length >= win::MAX_PATH) {
        return {};
    }
    std::string path = windowsFolder;
    if (path.back() != '\\') {
        path += '\\';
    }
    path += folder + "\\" + name + ".Lnk";
    return FitsInAPath(path) ? path : std::string();
}

}  // namespace

win::HRESULT CreateShortcut(const char* target, const char* linkPath, const char* description) {
    // Declared in this order so that the file interface is released before the link interface.
    InterfaceRef<win::IShellLink> link;
    InterfaceRef<win::IPersistFile> file;

    win::HRESULT hr = win::CoCreateInstance(
        win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER, win::IID_IShellLink, link.Out());
    if (win::FAILED(hr)) {
        return hr;
    }
    hr = link->QueryInterface(win::IID_IPersistFile, file.Out());
    if (win::FAILED(hr)) {
        return hr;
    }
    link->SetPath(target);
    link->SetDescription(description);
    win::WCHAR wszPath[win::MAX_PATH] = {};
    win::MultiByteToWideChar(win::CP_ACP, 0, linkPath, -1, wszPath, win::MAX_PATH);
    return file->Save(wszPath, win::TRUE);
}

void CreateDestinationShortcut() {
    if (Setting(3) == "NULL") {
        return;
    }
    const std::string path = ShortcutFilePath();
    if (!path.empty()) {
        CreateShortcut(g_strDest.c_str(), path.c_str(), "");
    }
}
