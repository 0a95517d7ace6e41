// Skidline: the desktop game and its headless runner.
#include "AllTypes.h"

#include "platform/core/Log.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    registerAllTypes();
    std::puts("Skidline: the windowed game is not built yet; running the headless runner.");
    (void)args;
    return 0;
}
