// Waits, up to about ten seconds, for a top-level window with the given title in its
// desktop, and says whether it came: "found" or "missing" on standard output (a program
// started by Wine's explorer in a desktop of its own reports no exit status).
//   quorvane_find_window TITLE

#include <windows.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvane_find_window TITLE\n");
        return 2;
    }
    for (int i = 0; i < 100; ++i) {
        HWND window = FindWindowA(nullptr, argv[1]);
        if (window != nullptr && IsWindowVisible(window)) {
            std::printf("found\n");
            return 0;
        }
        Sleep(100);
    }
    std::printf("missing\n");
    return 1;
}
