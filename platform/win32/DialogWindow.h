#pragma once
// The Win32 window of a running dialog (private to the implementation): a real dialog
// box built from the template, whose messages reach the layer before the dialog
// manager's own handling.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Host.h"
#include "Native.h"

class CDialogWindow final : public native::WindowHost {
public:
    CDialogWindow(host::WindowEvents& events, const DialogTemplate& dialog, bool modal);
    CDialogWindow(const CDialogWindow&) = delete;
    CDialogWindow& operator=(const CDialogWindow&) = delete;

    // The window object of a dialog window of this layer.
    static CDialogWindow* Of(HWND window);

    // The template in the form the dialog manager reads.
    const std::vector<std::uint16_t>& Template() const { return m_template; }
    bool IsModal() const { return m_bModal; }
    bool HasSystemMenu() const { return m_bHasSystemMenu; }

    // A modeless window, once made, owns its object, which goes with it (WM_NCDESTROY).
    void GiveToWindow() { m_bOwnedByWindow = true; }

    bool OnInitDialog(native::Hwnd window) override;
    std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnDestroyed() override;

private:
    // The buttons whose accessible name is not their text (the template names the other
    // controls by invisible labels): named once the window exists, forgotten as it goes.
    void NameButtons();
    void ForgetButtonNames();

    host::WindowEvents& m_events;
    std::vector<std::uint16_t> m_template;
    std::vector<std::pair<int, std::string>> m_buttonNames;
    bool m_bModal;
    bool m_bHasSystemMenu;
    bool m_bOwnedByWindow = false;
    HWND m_hWnd = nullptr;
};
