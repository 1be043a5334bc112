// The copy of an installation over an older one, as a process of its own, for the kill test:
//   kill_install_helper <plain|compressed> <destination in Windows form>
// run in the source folder. Every overwrite question is answered Yes To All.
#include <cstring>

#include "core/state.h"
#include "engine/completion.h"
#include "engine/copy_tree.h"
#include "engine/overwrite_question.h"

OverwriteAnswer AskOverwrite(const OverwriteQuestion&) {
    OverwriteAnswer answer;
    answer.nResult = win::IDOK;
    answer.bYesToAll = win::TRUE;
    return answer;
}

void ShowCancelledDialog() {}
void ShowFinishedDialog() {}

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    g_bCompressed = std::strcmp(argv[1], "compressed") == 0 ? win::TRUE : win::FALSE;
    CopyTree(argv[2]);
    return g_bCopyFailed ? 1 : 0;
}
