// SPDX-License-Identifier: MIT
#pragma once
// The Win32 window of a running dialog (private to the implementation): a real dialog
// box built from the template, whose messages reach the layer before the dialog
// manager's own handling, and the edits whose changes a filter decides.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Host.h"
#include "Native.h"

class CDialogWindow final : public native::WindowHost, public native::EditHost {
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

    // host::SetEditFilter for one of this window's edits.
    void SetEditFilter(HWND edit, const CEditFilter* filter);
    // Sets a control's text as the program does: a filter asks nothing of it.
    void SetByProgram(HWND control, const std::string& text);

    // Each message of a filtered edit: the edit handles it, and a change it makes, which
    // it notifies meanwhile, is decided once it is done, with its text and selection as
    // they were before the message at hand: a refused change is undone, and its EN_CHANGE
    // never reaches the layer.
    std::intptr_t OnEditMessage(native::Hwnd edit, unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam) override;

private:
    struct FilteredEdit {
        const CEditFilter* filter = nullptr;
        std::string accepted;    // the text the user's next change starts from
        bool inMessage = false;  // the edit is handling a message
        bool changed = false;    // ... and notified a change of its text meanwhile
        bool byProgram = false;  // the program sets its text
    };
    // The change the edit notified while it handled a message, decided.
    void Settle(HWND edit, unsigned selectionStart, unsigned selectionEnd);
    void NotifyChange(HWND edit);

    // The buttons whose accessible name is not their text (the template names the other
    // controls by invisible labels): named once the window exists, forgotten as it goes.
    void NameButtons();
    void ForgetButtonNames();

    host::WindowEvents& m_events;
    std::vector<std::uint16_t> m_template;
    std::vector<std::pair<int, std::string>> m_buttonNames;
    std::map<HWND, FilteredEdit> m_filteredEdits;
    bool m_bModal;
    bool m_bHasSystemMenu;
    bool m_bOwnedByWindow = false;
    HWND m_hWnd = nullptr;
};
