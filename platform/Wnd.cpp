#include "Wnd.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPixmap>

#include "Controls.h"
#include "DialogWindow.h"
#include "TextForm.h"
#include "WinApp.h"

BOOL CMenu::AppendMenu(UINT flags, UINT id, const std::string& text)
{
    m_items.push_back({flags, id, (flags & MF_SEPARATOR) != 0 ? std::string() : text});
    return TRUE;
}

// ---- CWnd ---------------------------------------------------------------------------

namespace {

// What the system puts in the system menu of a dialog that can neither be resized nor
// minimized.
void AddSystemEntries(CMenu& menu)
{
    menu.AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
}

QIcon IconOf(HICON big, HICON small)
{
    QIcon icon;
    if (big != nullptr)
        icon.addPixmap(QPixmap(big->image32));
    if (small != nullptr)
        icon.addPixmap(QPixmap(small->image16));
    return icon;
}

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

QWidget* CWnd::GetSafeWidget() const
{
    return m_pWindow.get();
}

QWidget* CWnd::GetDlgItem(int id) const
{
    return m_pWindow != nullptr ? m_pWindow->Control(id) : nullptr;
}

std::string CWnd::GetDlgItemText(int id) const
{
    if (m_pWindow == nullptr || m_pWindow->Control(id) == nullptr)
        return std::string();
    const ControlTemplate* info = m_pWindow->ControlInfo(id);
    return TextToBytes(m_pWindow->ControlText(id), info->form);
}

void CWnd::SetDlgItemText(int id, const std::string& text)
{
    if (m_pWindow == nullptr || m_pWindow->Control(id) == nullptr)
        return;
    const ControlTemplate* info = m_pWindow->ControlInfo(id);
    m_pWindow->SetControlText(id, BytesToText(text, info->form));
}

BOOL CWnd::IsWindowVisible() const
{
    return m_pWindow != nullptr && m_pWindow->isVisible();
}

BOOL CWnd::IsIconic() const
{
    return m_pWindow != nullptr && m_pWindow->isMinimized();
}

void CWnd::GetClientRect(CRect* rect) const
{
    *rect = CRect{};
    if (m_pWindow != nullptr) {
        rect->right = m_pWindow->width();
        rect->bottom = m_pWindow->height();
    }
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    HICON& slot = bigIcon ? m_hBigIcon : m_hSmallIcon;
    const HICON previous = slot;
    slot = icon;
    ApplyIcons();
    return previous;
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    return bigIcon ? m_hBigIcon : m_hSmallIcon;
}

void CWnd::ApplyIcons()
{
    if (m_pWindow != nullptr)
        m_pWindow->setWindowIcon(IconOf(m_hBigIcon, m_hSmallIcon));
}

CMenu* CWnd::GetSystemMenu(BOOL revert)
{
    if (!m_bHasSystemMenu)
        return nullptr;
    if (revert) {
        m_systemMenu.RemoveAll();
        AddSystemEntries(m_systemMenu);
        return nullptr;
    }
    return &m_systemMenu;
}

void CWnd::ShowSystemMenu(const QPoint& globalPos)
{
    if (m_pWindow == nullptr || !m_bHasSystemMenu)
        return;
    auto* menu = new QMenu(m_pWindow.get());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const CMenu::Item& item : m_systemMenu.Items()) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(BytesToText(item.text, TextForm::Ansi));
        const UINT id = item.id;
        // As with the window system, the command arrives once the menu has closed.
        QObject::connect(action, &QAction::triggered, m_pWindow.get(), [this, id] {
            QMetaObject::invokeMethod(
                m_pWindow.get(), [this, id] { SendMessage(WM_SYSCOMMAND, id); },
                Qt::QueuedConnection);
        });
    }
    menu->popup(globalPos);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    Message msg;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return Dispatch(msg);
}

LRESULT CWnd::Dispatch(const Message& msg)
{
    const Message outer = m_current;
    m_current = msg;
    LRESULT result = 0;
    const MessageMap* map = GetMessageMap();
    const MessageMapEntry* entry = nullptr;
    if (msg.message == WM_COMMAND) {
        const auto id = static_cast<UINT>(msg.wParam & 0xFFFF);
        const auto code = static_cast<UINT>((msg.wParam >> 16) & 0xFFFF);
        result = OnCmdMsg(id, code);
    } else if (map != nullptr && (entry = map->Find(msg.message)) != nullptr) {
        switch (msg.message) {
        case WM_SYSCOMMAND:
            (this->*entry->onSysCommand)(static_cast<UINT>(msg.wParam), msg.lParam);
            break;
        case WM_PAINT:
            (this->*entry->onCommand)();
            break;
        case WM_QUERYDRAGICON:
            result = reinterpret_cast<LRESULT>((this->*entry->onQueryDragIcon)());
            break;
        default:
            result = DefaultFor(msg);
            break;
        }
    } else {
        result = DefaultFor(msg);
    }
    m_current = outer;
    return result;
}

LRESULT CWnd::Default()
{
    return DefaultFor(m_current);
}

LRESULT CWnd::DefaultFor(const Message& msg)
{
    switch (msg.message) {
    case WM_SYSCOMMAND:
        // The low four bits belong to the system and say nothing about the command.
        switch (static_cast<UINT>(msg.wParam) & 0xFFF0) {
        case SC_CLOSE:
            return SendMessage(WM_CLOSE);
        case SC_MINIMIZE:
            if (m_pWindow != nullptr)
                m_pWindow->showMinimized();
            return 0;
        case SC_RESTORE:
            if (m_pWindow != nullptr)
                m_pWindow->showNormal();
            return 0;
        default:
            return 0;
        }
    case WM_CLOSE:
        // A dialog closes as if Cancel was pressed.
        return OnCmdMsg(IDCANCEL, BN_CLICKED);
    case WM_PAINT:
        if (m_pWindow != nullptr && msg.paint != nullptr)
            m_pWindow->DefaultPaint(msg.paint);
        return 0;
    case WM_ICONERASEBKGND:
        EraseIconBackground(reinterpret_cast<HDC>(msg.wParam));
        return 1;
    case WM_SETICON:
        return reinterpret_cast<LRESULT>(
            SetIcon(reinterpret_cast<HICON>(msg.lParam), msg.wParam == ICON_BIG));
    case WM_QUERYDRAGICON:
    default:
        return 0;
    }
}

void CWnd::EraseIconBackground(HDC dc)
{
    if (dc == nullptr)
        return;
    CRect rect;
    GetClientRect(&rect);
    dc->FillBackground(rect);
}

void CWnd::OnSysCommand(UINT /*id*/, LPARAM /*lParam*/)
{
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

HICON CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HICON>(Default());
}

BOOL CWnd::OnCmdMsg(UINT id, UINT code)
{
    if (CCmdTarget::OnCmdMsg(id, code))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code);
}

QWidget* CWnd::PaintingWidget() const
{
    return m_current.message == WM_PAINT ? m_pWindow.get() : nullptr;
}

void CWnd::DispatchPaint(QPaintEvent* event)
{
    Message msg;
    msg.message = WM_PAINT;
    msg.paint = event;
    Dispatch(msg);
}

void CWnd::OnControlNotify(int id, UINT code)
{
    OnCmdMsg(static_cast<UINT>(id), code);
}

void CWnd::SetWindow(std::unique_ptr<CDialogWindow> window, bool hasSystemMenu)
{
    m_pWindow = std::move(window);
    m_bHasSystemMenu = hasSystemMenu;
    m_systemMenu.RemoveAll();
    if (hasSystemMenu)
        AddSystemEntries(m_systemMenu);
    m_hBigIcon = nullptr;
    m_hSmallIcon = nullptr;
}

void CWnd::DestroyWindow()
{
    m_pWindow.reset();
    m_bHasSystemMenu = false;
    m_systemMenu.RemoveAll();
}

// ---- CDialog ------------------------------------------------------------------------

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nTemplateId(templateId), m_pParentWnd(parent)
{
}

CDialog::~CDialog()
{
    DestroyWindow();
}

const MessageMap* CDialog::GetMessageMap() const
{
    static const MessageMapEntry kEntries[] = {
        MapClicked(IDOK, &CDialog::OnOK),
        MapClicked(IDCANCEL, &CDialog::OnCancel),
    };
    static const MessageMap kMap{nullptr, kEntries, std::size(kEntries)};
    return &kMap;
}

BOOL CDialog::BuildWindow()
{
    m_pTemplate = AfxGetResources().FindDialog(static_cast<int>(m_nTemplateId));
    if (m_pTemplate == nullptr)
        return FALSE;
    // Without a parent the dialog belongs to the dialog in front, as the window system
    // gives an ownerless modal dialog the active window as its owner.
    QWidget* parent = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeWidget()
                                              : QApplication::activeModalWidget();
    SetWindow(std::make_unique<CDialogWindow>(*this, *m_pTemplate, parent),
              (m_pTemplate->style & WS_SYSMENU) != 0);
    return TRUE;
}

BOOL CDialog::Create()
{
    if (!BuildWindow())
        return FALSE;
    m_nResult = 0;
    if (OnInitDialog())
        FocusFirstTabStop();
    Window()->show();
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (!BuildWindow())
        return -1;
    m_nResult = 0;
    if (OnInitDialog())
        FocusFirstTabStop();
    Window()->setWindowModality(Qt::ApplicationModal);
    Window()->exec();
    DestroyWindow();
    return m_nResult;
}

void CDialog::FocusFirstTabStop()
{
    if (QWidget* first = Window()->FirstTabStop())
        first->setFocus(Qt::OtherFocusReason);
}

void CDialog::EndDialog(int result)
{
    m_nResult = result;
    if (Window() == nullptr)
        return;
    Window()->SetEnding(true);
    Window()->done(result);
    Window()->SetEnding(false);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (Window() == nullptr)
        return FALSE;
    CDataExchange dx(this, saveAndValidate);
    ++m_nExchangeDepth;
    DoDataExchange(&dx);
    --m_nExchangeDepth;
    return dx.Failed() ? FALSE : TRUE;
}

void CDialog::OnControlNotify(int id, UINT code)
{
    // Notifications raised while the dialog exchanges its data are not its user's doing.
    if (InDataExchange())
        return;
    CWnd::OnControlNotify(id, code);
}

BOOL CDialog::OnInitDialog()
{
    // The members go to the controls before the derived dialog adds its own steps.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/)
{
}

// ---- Data exchange ------------------------------------------------------------------

namespace {

CDialogWindow* WindowOf(CDataExchange* pDX)
{
    return static_cast<CDialogWindow*>(pDX->m_pDlgWnd->GetSafeWidget());
}

TextForm FormOf(CDialogWindow* window, int id)
{
    const ControlTemplate* info = window->ControlInfo(id);
    return info != nullptr ? info->form : TextForm::Ansi;
}

// A decimal integer with optional blanks around it and an optional sign, in range.
bool ParseInt32(const std::string& text, int& value)
{
    std::size_t i = 0;
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t digitsStart = i;
    long long magnitude = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        magnitude = magnitude * 10 + (text[i++] - '0');
        if (magnitude > 2147483648LL)
            return false;
    }
    if (i == digitsStart)
        return false;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i != text.size())
        return false;
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > 2147483647LL)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

}  // namespace

void CDataExchange::Fail(int id)
{
    m_bFailed = true;
    QWidget* control = m_pDlgWnd->GetDlgItem(id);
    if (control == nullptr)
        return;
    control->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->selectAll();
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value)
{
    CDialogWindow* window = WindowOf(pDX);
    if (pDX->Failed() || window == nullptr || window->Control(id) == nullptr)
        return;
    const TextForm form = FormOf(window, id);
    if (pDX->m_bSaveAndValidate) {
        value = TextToBytes(window->ControlText(id), form);
        return;
    }
    const QString text = BytesToText(value, form);
    if (window->ControlText(id) != text)
        window->SetControlText(id, text);
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    CDialogWindow* window = WindowOf(pDX);
    if (pDX->Failed() || window == nullptr || window->Control(id) == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        int parsed = 0;
        if (!ParseInt32(TextToBytes(window->ControlText(id), TextForm::Ansi), parsed)) {
            AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail(id);
            return;
        }
        value = parsed;
        return;
    }
    const QString text = QString::number(value);
    if (window->ControlText(id) != text)
        window->SetControlText(id, text);
}

void DDX_Control(CDataExchange* pDX, int id, CComboBox& control)
{
    if (pDX->Failed())
        return;
    if (!control.IsAttached())
        control.Attach(pDX->m_pDlgWnd, id);
}
