#include "platform/gui/app.h"
#include "res/setup_resources.h"

int main(int argc, char** argv) {
    return win::AfxWinMain(argc, argv, SetupResources());
}
