// SPDX-License-Identifier: MIT
// Opens a shortcut as Explorer does when it is clicked (ShellExecuteEx on the .lnk file),
// waits (up to about ten seconds) for a top-level window with the given title, and says
// what started: the program behind the window, and which common controls it runs with
// (Windows loads version 6 from its side-by-side store, WinSxS, only for a program whose
// manifest asks for it). Then it closes the window with its close box's command and waits
// for the program to end. One line each on standard output:
//   program: C:\Program Files\Quorvane\quorvane.exe
//   common controls: C:\windows\winsxs\...\comctl32.dll
//   ended
//   quorvane_start_shortcut SHORTCUT TITLE

#include <windows.h>

#include <psapi.h>
#include <shellapi.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

HWND WaitForWindow(const wchar_t* title)
{
    for (int i = 0; i < 100; ++i) {
        HWND window = FindWindowW(nullptr, title);
        if (window != nullptr && IsWindowVisible(window))
            return window;
        Sleep(100);
    }
    return nullptr;
}

std::wstring ImageOf(HANDLE process)
{
    wchar_t path[MAX_PATH * 4];
    DWORD size = static_cast<DWORD>(std::size(path));
    if (!QueryFullProcessImageNameW(process, 0, path, &size))
        return L"?";
    return std::wstring(path, size);
}

// The file the process loaded comctl32.dll from, or "none".
std::wstring CommonControlsOf(HANDLE process)
{
    std::vector<HMODULE> modules(1024);
    DWORD needed = 0;
    if (!EnumProcessModulesEx(process, modules.data(),
                              static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed,
                              LIST_MODULES_ALL))
        return L"?";
    modules.resize(needed / sizeof(HMODULE));
    for (HMODULE module : modules) {
        wchar_t path[MAX_PATH * 4];
        DWORD length = GetModuleFileNameExW(process, module, path, MAX_PATH * 4);
        std::wstring name(path, length);
        const std::size_t slash = name.find_last_of(L"\\/");
        const std::wstring base = slash == std::wstring::npos ? name : name.substr(slash + 1);
        if (lstrcmpiW(base.c_str(), L"comctl32.dll") == 0)
            return name;
    }
    return L"none";
}

void PrintLine(const char* label, const std::wstring& text)
{
    std::printf("%s: %ls\n", label, text.c_str());
}

}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvane_start_shortcut SHORTCUT TITLE\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof(open);
    open.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    open.lpFile = argv[1];
    open.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&open)) {
        std::printf("cannot open %ls (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    if (open.hProcess != nullptr)
        CloseHandle(open.hProcess);

    HWND window = WaitForWindow(argv[2]);
    if (window == nullptr) {
        std::printf("no window titled %ls\n", argv[2]);
        return 1;
    }
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, id);
    if (process == nullptr) {
        std::printf("cannot open the process of the window (error %lu)\n", GetLastError());
        return 1;
    }
    PrintLine("program", ImageOf(process));
    PrintLine("common controls", CommonControlsOf(process));

    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    int status = 1;
    if (WaitForSingleObject(process, 10000) == WAIT_OBJECT_0) {
        std::printf("ended\n");
        status = 0;
    } else {
        std::printf("still running\n");
        TerminateProcess(process, 1);
    }
    CloseHandle(process);
    std::fflush(stdout);
    return status;
}
