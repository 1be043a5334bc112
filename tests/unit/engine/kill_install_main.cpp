// The copy of an installation over an older one, as a process of its own, for the kill test:
//   kill_install_helper <plain|compressed> <destination in Windows form>
// run in the source folder. Every overwrite question is answered Yes To All.
#include <atomic>
#include <cstring>

#include "engine/copy_observer.h"
#include "engine/copy_tree.h"

namespace {

class YesToAll : public CopyObserver {
  public:
    win::HWND Window() const override { return nullptr; }
    void ShowFile(const std::string&, const std::string&) override {}
    void ShowPosition(int) override {}
    OverwriteAnswer AskOverwrite(const OverwriteQuestion&) override {
        return {DialogResult::Ok, win::TRUE};
    }
    void CopyBegins(const DeliveryFacts&) override {}
    void ShowStopMessage(const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    win::CEvent evCancel;
    const std::atomic<win::BOOL> bCancelled{win::FALSE};
    const CopyOptions options{.strSource = ".",
                              .strDest = argv[2],
                              .bCompressed = std::strcmp(argv[1], "compressed") == 0,
                              .evCancel = evCancel,
                              .bCancelled = bCancelled};
    YesToAll observer;
    return CopyTree(options, observer).bFailed ? 1 : 0;
}
