// SPDX-License-Identifier: MIT
#pragma once
// Windows and dialogs. A CDialog is built from its template when it runs: DoModal makes
// the native window and its controls, calls OnInitDialog, and runs the window modally until
// EndDialog. Control notifications, system commands and painting reach the handlers of
// the dialog's message map; OK, Cancel (Esc) and the close box have their default
// handlers in CDialog's own map.
//
// Data exchange: UpdateData(TRUE) reads the controls into the members, UpdateData(FALSE)
// writes the members to the controls, both through DoDataExchange, in its order, stopping
// at the first exchange that fails. While an exchange runs, no notification of the
// dialog's controls reaches a handler, so text the dialog writes never looks like text
// the user typed.

#include <memory>
#include <string>
#include <vector>

#include "Afx.h"
#include "EditFilter.h"
#include "Gdi.h"
#include "MessageMap.h"
#include "Resources.h"

// A window's system menu: the items the window system shows, each item appended here
// appended to the window's own menu as well.
class CMenu {
public:
    using Item = MenuItem;

    BOOL AppendMenu(UINT flags, UINT id = 0, const std::string& text = std::string());
    const std::vector<Item>& Items() const { return m_items; }

private:
    friend class CWnd;
    // The menu of `window`, which holds `items` already; nullptr: of no window.
    void Attach(HWND window, std::vector<Item> items);

    std::vector<Item> m_items;
    HWND m_hWindow = nullptr;
};

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // The window, or nullptr while the dialog is not running.
    HWND GetSafeHwnd() const;

    // The window of control `id`, or nullptr.
    HWND GetDlgItem(int id) const;

    // The text of control `id` in its text form, and setting it as a program does: the
    // control then notifies its change (EN_CHANGE) like any other.
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::string& text);

    // Has `filter` decide what the user may change in edit `id` (EditFilter.h); nullptr
    // lets the edit take everything. The filter must outlive the window, or be replaced
    // before it goes.
    void SetEditFilter(int id, const CEditFilter* filter);

    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    void GetClientRect(CRect* rect) const;
    // The window's frame on the screen, its border and title bar included.
    void GetWindowRect(CRect* rect) const;

    // Centres the window over `over` when that window is shown and not minimized, else
    // on the work area of its screen; either way the window stays within that work area.
    void CenterWindow(HWND over = nullptr);

    // WM_SETICON: the big icon stands for the window in the task switcher, the small one
    // in its title bar. Returns the icon set before.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;

    // The window's own system menu: the close command, and whatever the program appends.
    // Its commands come back as WM_SYSCOMMAND. nullptr when the window has no system
    // menu; `revert` puts back the system's entries and returns nullptr.
    CMenu* GetSystemMenu(BOOL revert);

    // Whether files dropped on the window reach it as WM_DROPFILES.
    void DragAcceptFiles(BOOL accept = TRUE);

    // Handles `message` at once, through the message map or by default:
    // WM_COMMAND (wParam: id | code << 16), WM_SYSCOMMAND (wParam: command),
    // WM_CLOSE, WM_SETICON (wParam: ICON_BIG or ICON_SMALL, lParam: HICON),
    // WM_QUERYDRAGICON (returns the HICON), WM_ICONERASEBKGND (wParam: HDC),
    // WM_PAINT (lParam: what the implementation needs for its default painting),
    // WM_DROPFILES (wParam: HDROP).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Commands go to the window's map first, then to the application's.
    BOOL OnCmdMsg(UINT id, UINT code) override;

    // The window a CPaintDC may paint on: the window, while it handles WM_PAINT.
    HWND GetPaintingHwnd() const;

    // Control `id` notified `code` (a WM_COMMAND of the window system).
    virtual void OnControlNotify(int id, UINT code);

protected:
    // The default handling of these messages (what Default() does for them).
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HICON OnQueryDragIcon();

    // The window's default processing of the message being handled.
    LRESULT Default();

    // The window the window system made for this object, from its WM_INITDIALOG, and the
    // end of it (WM_NCDESTROY). A new window starts without icons.
    void AttachWindow(HWND window);
    void DetachWindow();
    void DestroyWindow();

    // A message from the window system, in the layer's terms (host::WindowEvents).
    LRESULT OnSystemMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Message {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        // Sent by the window system itself, in its own terms, rather than by SendMessage.
        bool fromSystem = false;
    };
    LRESULT Dispatch(const Message& msg);
    LRESULT DefaultFor(const Message& msg);
    // The layer's own default handling, where the window system's leaves a message to it:
    // WM_CLOSE as Cancel, WM_SETICON, WM_ICONERASEBKGND with a device context of this layer.
    LRESULT CommonDefault(const Message& msg);
    void ApplyIcons();
    void EraseIconBackground(HDC dc);

    HWND m_hWnd = nullptr;
    Message m_current;
    HICON m_hBigIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    CMenu m_systemMenu;
};

class CDataExchange;

// A dialog built from its template by the window system when it runs.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; IDOK, IDCANCEL or the value given to EndDialog; -1 when
    // the template is missing.
    virtual INT_PTR DoModal();

    // Builds the window, runs OnInitDialog and shows it without waiting (a modeless
    // dialog; EndDialog then hides it). False when the template is missing.
    BOOL Create();

    void EndDialog(int result);
    int GetResult() const { return m_nResult; }

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    bool InDataExchange() const { return m_nExchangeDepth > 0; }
    // Reads the controls into the members as UpdateData(TRUE) does, but when an exchange
    // fails tells the user nothing and leaves the focus where it is: for a dialog that
    // needs to know what its controls hold without asking for a correction.
    BOOL ReadDataQuietly();

    UINT GetTemplateId() const { return m_nTemplateId; }

    // Puts the focus into control `id`, an edit's text selected: where a dialog sends
    // the user to correct what it cannot take.
    void GotoDlgCtrl(int id);

    void OnControlNotify(int id, UINT code) override;

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);

    const MessageMap* GetMessageMap() const override;

private:
    // What the dialog's window tells it; defined beside the dialog's code.
    class Events;

    // The template, with the window of a run before destroyed and the owner of the run
    // chosen; nullptr when the template is missing.
    const DialogTemplate* PrepareWindow();
    // The owner of the window: the parent's, else the application's main window (when
    // that is another, running dialog), else the window system's choice.
    HWND OwnerWindow() const;
    BOOL ExchangeData(BOOL saveAndValidate, bool quiet);
    // Where the window opens once OnInitDialog has run: centred over its owner, or on
    // the screen, unless OnInitDialog placed it itself.
    void PlaceWindow(const CRect& before);

    UINT m_nTemplateId;
    CWnd* m_pParentWnd;
    std::unique_ptr<Events> m_pEvents;
    HWND m_hOwner = nullptr;
    int m_nResult = 0;
    int m_nExchangeDepth = 0;
};

class CDataExchange {
public:
    // `quiet`: a failed exchange neither tells the user nor moves the focus.
    CDataExchange(CDialog* dialog, BOOL saveAndValidate, bool quiet = false)
        : m_pDlgWnd(dialog),
          m_bSaveAndValidate(saveAndValidate),
          m_bQuiet(quiet)
    {
    }

    // Tells the user nothing itself: marks the exchange failed, puts the focus into
    // control `id` (unless quiet), and makes the remaining exchanges do nothing.
    void Fail(int id);
    bool Failed() const { return m_bFailed; }
    bool Quiet() const { return m_bQuiet; }

    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;

private:
    bool m_bQuiet;
    bool m_bFailed = false;
};

// String exchange with an edit, in the control's text form (Resources.h).
void DDX_Text(CDataExchange* pDX, int id, std::string& value);

// Decimal integer exchange: reading fails on text that is not a 32-bit integer (an empty
// box included), tells the user so and puts the focus into the box (a quiet exchange
// does neither).
void DDX_Text(CDataExchange* pDX, int id, int& value);

class CComboBox;
// Attaches `control` to the dialog's control `id`.
void DDX_Control(CDataExchange* pDX, int id, CComboBox& control);

// The files of a drop, in the "A" form: names are bytes, as the file system names them
// (on Windows UTF-8). `index` kDropFileCount gives the number of files; a null
// `buffer` gives the length of name `index` without its terminating zero; otherwise
// copies at most `size` - 1 bytes and a zero, and returns the bytes copied (nothing, and
// 0, for a `size` of 0 or an `index` past the last file).
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);

// Releases what the drop holds; the handle is invalid afterwards.
void DragFinish(HDROP drop);
