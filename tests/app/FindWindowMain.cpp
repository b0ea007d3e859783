// SPDX-License-Identifier: MIT
// Starts a program, waits (up to about ten seconds) for its top-level window with the
// given title, closes the window with its close box's command, and waits for the program
// to end. Says what it saw on standard output: "found", "closed", "ended" (a program
// started by Wine's explorer in a desktop of its own reports no exit status).
//   quorvane_find_window PROGRAM TITLE

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HWND WaitForWindow(const char* title, HANDLE process)
{
    for (int i = 0; i < 100; ++i) {
        HWND window = FindWindowA(nullptr, title);
        if (window != nullptr && IsWindowVisible(window))
            return window;
        if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}

bool WaitUntilGone(HWND window)
{
    for (int i = 0; i < 100; ++i) {
        if (!IsWindow(window))
            return true;
        Sleep(100);
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvane_find_window PROGRAM TITLE\n");
        return 2;
    }
    std::string commandLine = std::string("\"") + argv[1] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("cannot start %s\n", argv[1]);
        return 1;
    }
    CloseHandle(process.hThread);
    int status = 1;
    if (HWND window = WaitForWindow(argv[2], process.hProcess)) {
        std::printf("found\n");
        PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (WaitUntilGone(window)) {
            std::printf("closed\n");
            if (WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0) {
                std::printf("ended\n");
                status = 0;
            }
        }
    } else {
        std::printf("missing\n");
    }
    if (status != 0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    std::fflush(stdout);
    return status;
}
