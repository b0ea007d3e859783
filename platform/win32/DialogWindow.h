#pragma once
// The Win32 window of a running dialog (private to the layer): a real dialog box built
// from the template, whose messages reach its CWnd before the dialog manager's own
// handling, and the window's system menu.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Native.h"
#include "Wnd.h"

class CDialogWindow final : public native::WindowHost {
public:
    // `onInit` runs at WM_INITDIALOG, the window and its controls made; true puts the
    // focus on the first tab stop.
    CDialogWindow(CWnd& owner, const DialogTemplate& dialog, std::function<bool()> onInit);
    CDialogWindow(const CDialogWindow&) = delete;
    CDialogWindow& operator=(const CDialogWindow&) = delete;
    ~CDialogWindow() override;

    // Runs modally until EndDialog; -1 when the system cannot build the dialog.
    std::intptr_t RunModal(HWND owner);
    // Builds and shows it modeless; false when the system cannot build it.
    bool CreateModeless(HWND owner);
    void End(int result);

    HWND Handle() const { return m_hWnd; }
    bool IsModal() const { return m_bModal; }

    // The window's own system menu, its items read into `menu`, which then appends to it.
    // False when the window has none.
    bool LoadSystemMenu(CMenu& menu, bool revert);

    bool OnInitDialog(native::Hwnd window) override;
    std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnDestroyed() override;

private:
    std::intptr_t DispatchFromSystem(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    class NativeMenu;

    CWnd& m_owner;
    std::vector<std::uint16_t> m_template;
    std::function<bool()> m_onInit;
    HWND m_hWnd = nullptr;
    bool m_bModal = false;
    std::unique_ptr<NativeMenu> m_pNativeMenu;
};
