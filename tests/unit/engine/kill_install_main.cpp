// The copy of an installation over an older one, as a process of its own, for the kill test:
//   kill_install_helper <plain|compressed> <destination in Windows form>
// run in the source folder. Every overwrite question is answered Yes To All; the installation
// log is kept as the program keeps it.
#include <atomic>
#include <cstring>
#include <ctime>

#include "engine/copy_observer.h"
#include "engine/copy_tree.h"
#include "engine/install_log.h"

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
    void EntryDone(const EntryReport& report) override { log.Entry(report); }

    InstallLog log;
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
    DeliveryFacts facts;
    facts.strBook = "Killed";
    facts.strSource = options.strSource;
    facts.bCompressed = options.bCompressed;
    facts.strSeal = DescribeSeal(nullptr);
    facts.strDest = options.strDest;
    observer.log.Begin(facts, std::time(nullptr));
    const bool failed = CopyTree(options, observer).bFailed;
    observer.log.End(failed ? InstallOutcome::Failed : InstallOutcome::Finished);
    return failed ? 1 : 0;
}
