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
#include "Gdi.h"
#include "MessageMap.h"
#include "Resources.h"

// The native window of a running dialog; each implementation of the layer defines it.
class CDialogWindow;

class CMenu {
public:
    struct Item {
        UINT flags;  // MF_STRING or MF_SEPARATOR
        UINT id;
        std::string text;  // a tab separates the shortcut shown on the right
    };

    // The window system's menu behind this one, where it has one of its own: each item
    // appended here is appended there as well.
    class Native {
    public:
        virtual ~Native() = default;
        virtual BOOL Append(const Item& item) = 0;
    };

    BOOL AppendMenu(UINT flags, UINT id = 0, const std::string& text = std::string());
    const std::vector<Item>& Items() const { return m_items; }
    void RemoveAll() { m_items.clear(); }
    // Takes `items` as what the menu holds already, without appending them to the
    // window system's menu.
    void Assign(std::vector<Item> items) { m_items = std::move(items); }
    void AttachNative(Native* native) { m_pNative = native; }

private:
    std::vector<Item> m_items;
    Native* m_pNative = nullptr;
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

    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    void GetClientRect(CRect* rect) const;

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

    // Called by the native window when control `id` notifies `code`.
    virtual void OnControlNotify(int id, UINT code);

protected:
    // The default handling of these messages (what Default() does for them).
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HICON OnQueryDragIcon();

    // The window's default processing of the message being handled.
    LRESULT Default();

    CDialogWindow* Window() const { return m_pWindow.get(); }
    void SetWindow(std::unique_ptr<CDialogWindow> window, bool hasSystemMenu);
    void DestroyWindow();

private:
    // The native window hands the window system's messages to Dispatch.
    friend class CDialogWindow;

    struct Message {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        // Sent by the window system itself, in its own terms, rather than by SendMessage.
        bool fromSystem = false;
    };
    LRESULT Dispatch(const Message& msg);
    LRESULT DefaultFor(const Message& msg);
    // The default handling that is the same on every window system: WM_CLOSE as Cancel,
    // WM_SETICON, WM_ICONERASEBKGND with a device context of this layer.
    LRESULT CommonDefault(const Message& msg);
    void ApplyIcons();
    void EraseIconBackground(HDC dc);

    std::unique_ptr<CDialogWindow> m_pWindow;
    Message m_current;
    HICON m_hBigIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    CMenu m_systemMenu;
    bool m_bHasSystemMenu = false;
};

class CDataExchange;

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

    UINT GetTemplateId() const { return m_nTemplateId; }

    void OnControlNotify(int id, UINT code) override;

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);

    const MessageMap* GetMessageMap() const override;

private:
    BOOL BuildWindow();
    void FocusFirstTabStop();

    UINT m_nTemplateId;
    CWnd* m_pParentWnd;
    const DialogTemplate* m_pTemplate = nullptr;
    int m_nResult = 0;
    int m_nExchangeDepth = 0;
};

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog),
          m_bSaveAndValidate(saveAndValidate)
    {
    }

    // Tells the user nothing itself: marks the exchange failed, puts the focus into
    // control `id`, and makes the remaining exchanges do nothing.
    void Fail(int id);
    bool Failed() const { return m_bFailed; }

    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;

private:
    bool m_bFailed = false;
};

// String exchange with an edit, in the control's text form (Resources.h).
void DDX_Text(CDataExchange* pDX, int id, std::string& value);

// Decimal integer exchange: reading fails on text that is not a 32-bit integer (an empty
// box included), tells the user so and puts the focus into the box.
void DDX_Text(CDataExchange* pDX, int id, int& value);

class CComboBox;
// Attaches `control` to the dialog's control `id`.
void DDX_Control(CDataExchange* pDX, int id, CComboBox& control);

// The files of a drop, in the "A" form: names are bytes (the local encoding of file names;
// on Windows the ANSI code page). `index` 0xFFFFFFFF gives the number of files; a null
// `buffer` gives the length of name `index` without its terminating zero; otherwise
// copies at most `size` - 1 bytes and a zero, and returns the bytes copied.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);

// Releases what the drop holds; the handle is invalid afterwards.
void DragFinish(HDROP drop);
