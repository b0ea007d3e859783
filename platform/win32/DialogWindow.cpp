// SPDX-License-Identifier: MIT
#include "DialogWindow.h"

#include "Template.h"

// Makes no window: it converts the template and notes what later steps need, so m_hWnd stays null
// until OnInitDialog. The events object is held by reference and must outlive this one.
CDialogWindow::CDialogWindow(host::WindowEvents& events, const DialogTemplate& dialog, bool modal)
    : m_events(events),
      m_template(BuildDialogTemplate(dialog)),
      m_bModal(modal),
      m_bHasSystemMenu((dialog.style & WS_SYSMENU) != 0)
{
    for (std::size_t i = 0; i < dialog.controlCount; ++i) {
        const ControlTemplate& control = dialog.controls[i];
        // A button without an accessible name of its own is left out and goes by its text.
        if (control.kind == ControlKind::Button && control.accessibleName != nullptr)
            m_buttonNames.emplace_back(control.id, control.accessibleName);
    }
}

void CDialogWindow::NameButtons()
{
    for (const auto& [id, name] : m_buttonNames) {
        // An id that has no window is skipped. The result is dropped because a button that could
        // not be named still works and keeps its text as its name.
        if (HWND button = native::Item(m_hWnd, id))
            static_cast<void>(native::SetAccessibleName(button, name));
    }
}

// Undoes NameButtons. It has to run at WM_DESTROY, not in OnDestroyed: by WM_NCDESTROY the child
// windows are gone and Item would find none of them.
void CDialogWindow::ForgetButtonNames()
{
    for (const auto& named : m_buttonNames) {
        if (HWND button = native::Item(m_hWnd, named.first))
            native::ForgetAccessibleName(button);
    }
}

// Null for a window that native::DialogProc did not set up. The cast is unchecked, so it holds
// only while each WindowHost is a CDialogWindow.
CDialogWindow* CDialogWindow::Of(HWND window)
{
    return static_cast<CDialogWindow*>(native::HostOf(window));
}

bool CDialogWindow::OnInitDialog(native::Hwnd window)
{
    // Stored first: NameButtons looks the buttons up through it. The layer's answer, returned
    // last, tells the dialog manager whether to place the initial focus itself.
    m_hWnd = window;
    if (m_bModal)
        native::MarkModal(window);
    NameButtons();
    return m_events.OnInitDialog(window);
}

// The handle and the filters are dropped before the layer hears of it, so nothing it calls back
// finds a dead window. Deleting comes last, as no member may be touched after it; a modal window's
// object is left to its creator.
void CDialogWindow::OnDestroyed()
{
    m_hWnd = nullptr;
    m_filteredEdits.clear();
    m_events.OnDestroyed();
    if (m_bOwnedByWindow)
        delete this;
}

std::intptr_t CDialogWindow::OnMessage(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam)
{
    switch (message) {
    case WM_COMMAND: {
        // A filtered edit's change waits for the filter (OnEditMessage).
        const auto edit = m_filteredEdits.find(reinterpret_cast<HWND>(lParam));
        if (NotificationOf(wParam) == EN_CHANGE && edit != m_filteredEdits.end()
            && edit->second.inMessage) {
            // Only noted here. Once the edit has finished the message, OnEditMessage reads the
            // flag and Settle either sends the EN_CHANGE on or undoes the change.
            edit->second.changed = true;
            return 0;
        }
        // Controls, the keyboard's OK and Cancel: the layer decides, so that notifications
        // raised by the dialog's own exchange are held back.
        return m_events.OnMessage(message, wParam, lParam);
    }
    // The layer's answer is the result of these messages; nothing here passes them on to the
    // dialog manager afterwards.
    case WM_SYSCOMMAND:
    case WM_PAINT:
    case WM_CLOSE:
    case WM_QUERYDRAGICON:
    case WM_DROPFILES:
        return m_events.OnMessage(message, wParam, lParam);
    case native::kDestroyMessage:
        // The dialog goes before its controls do.
        ForgetButtonNames();
        return native::CallDefault(m_hWnd, message, wParam, lParam);
    default:
        return native::CallDefault(m_hWnd, message, wParam, lParam);
    }
}

void CDialogWindow::SetEditFilter(HWND edit, const CEditFilter* filter)
{
    if (filter == nullptr) {
        // The entry goes first, then the edit's link to this host. The filter itself is not owned
        // and must live as long as it is set.
        m_filteredEdits.erase(edit);
        native::SubclassEdit(edit, nullptr);
        return;
    }
    FilteredEdit& filtered = m_filteredEdits[edit];
    filtered.filter = filter;
    // The text already in the edit counts as accepted without asking the filter, and it is what a
    // first refused change goes back to.
    filtered.accepted = native::Text(edit);
    native::SubclassEdit(edit, this);
}

void CDialogWindow::SetByProgram(HWND control, const std::string& text)
{
    const auto edit = m_filteredEdits.find(control);
    if (edit == m_filteredEdits.end()) {
        native::SetText(control, text);
        return;
    }
    // SetText returns only after the edit has handled WM_SETTEXT, so OnEditMessage and Settle run
    // inside that call and see this flag.
    edit->second.byProgram = true;
    native::SetText(control, text);
    // The edit's text is the program's now, whether or not it notified a change.
    const auto set = m_filteredEdits.find(control);
    // Looked up again because the notification runs the layer's code, which may have removed the
    // filter and with it the entry.
    if (set != m_filteredEdits.end()) {
        set->second.byProgram = false;
        set->second.accepted = native::EditText(control);
    }
}

std::intptr_t CDialogWindow::OnEditMessage(native::Hwnd edit, unsigned message,
                                           std::uintptr_t wParam, std::intptr_t lParam)
{
    const auto found = m_filteredEdits.find(edit);
    // A message the edit receives while handling another goes straight to its own procedure, so
    // the outermost message alone decides, with the selection from before it.
    if (found == m_filteredEdits.end() || found->second.inMessage)
        return native::CallEditDefault(edit, message, wParam, lParam);
    unsigned start = 0;
    unsigned end = 0;
    // Read before the edit acts: typing over characters 2 to 5 leaves only a caret behind, and a
    // refusal must select 2 to 5 again.
    native::Selection(edit, start, end);
    found->second.inMessage = true;
    found->second.changed = false;
    const std::intptr_t result = native::CallEditDefault(edit, message, wParam, lParam);
    // The message may have ended the window, or its filter.
    const auto after = m_filteredEdits.find(edit);
    if (after == m_filteredEdits.end())
        return result;
    after->second.inMessage = false;
    if (after->second.changed)
        Settle(edit, start, end);
    return result;
}

void CDialogWindow::Settle(HWND edit, unsigned selectionStart, unsigned selectionEnd)
{
    FilteredEdit& filtered = m_filteredEdits[edit];
    const std::string text = native::EditText(edit);
    // The filter is asked last, and only about a user's change that altered the text. With "12"
    // accepted and "x" typed, it is asked about "12" and "12x"; if it refuses, "12" is put back
    // and accepted stays as it was.
    if (filtered.byProgram || text == filtered.accepted
        || filtered.filter->Takes(filtered.accepted, text)) {
        // Updated before the layer is told, since its handler may set the text again or remove the
        // filter, after which this reference must not be used.
        filtered.accepted = text;
        NotifyChange(edit);
        return;
    }
    // Refused: the text and the selection as they were, and the notifications of putting
    // them back held too.
    filtered.inMessage = true;
    native::RestoreEdit(edit, filtered.accepted, selectionStart, selectionEnd);
    filtered.inMessage = false;
}

// Rebuilds the WM_COMMAND that OnMessage held back and hands it directly to the layer, past the
// check that would hold it again.
void CDialogWindow::NotifyChange(HWND edit)
{
    const auto id = static_cast<UINT>(native::ControlId(edit));
    m_events.OnMessage(WM_COMMAND, MakeCommandParam(id, EN_CHANGE),
                       reinterpret_cast<std::intptr_t>(edit));
}
