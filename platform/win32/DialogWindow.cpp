#include "DialogWindow.h"

#include "Template.h"

class CDialogWindow::NativeMenu final : public CMenu::Native {
public:
    explicit NativeMenu(HMENU__* menu)
        : m_hMenu(menu)
    {
    }
    BOOL Append(const CMenu::Item& item) override
    {
        return native::AppendMenuItem(m_hMenu, {item.flags, item.id, item.text}) ? TRUE : FALSE;
    }
    HMENU__* Handle() const { return m_hMenu; }

private:
    HMENU__* m_hMenu;
};

CDialogWindow::CDialogWindow(CWnd& owner, const DialogTemplate& dialog,
                             std::function<bool()> onInit)
    : m_owner(owner),
      m_template(BuildDialogTemplate(dialog)),
      m_onInit(std::move(onInit))
{
}

CDialogWindow::~CDialogWindow()
{
    if (m_hWnd != nullptr)
        native::Destroy(m_hWnd);
}

std::intptr_t CDialogWindow::RunModal(HWND owner)
{
    m_bModal = true;
    return native::RunModal(m_template, owner, *this);
}

bool CDialogWindow::CreateModeless(HWND owner)
{
    m_bModal = false;
    return native::CreateModeless(m_template, owner, *this) != nullptr;
}

void CDialogWindow::End(int result)
{
    if (m_hWnd == nullptr)
        return;
    if (m_bModal)
        native::EndModal(m_hWnd, result);
    else
        native::Hide(m_hWnd);
}

bool CDialogWindow::LoadSystemMenu(CMenu& menu, bool revert)
{
    menu.AttachNative(nullptr);
    m_pNativeMenu.reset();
    if (m_hWnd == nullptr)
        return false;
    if (revert)
        native::SystemMenu(m_hWnd, true);
    HMENU__* handle = native::SystemMenu(m_hWnd, false);
    if (handle == nullptr)
        return false;
    std::vector<CMenu::Item> items;
    for (const native::MenuItem& item : native::MenuItems(handle))
        items.push_back({item.flags, item.id, item.text});
    menu.Assign(std::move(items));
    m_pNativeMenu = std::make_unique<NativeMenu>(handle);
    menu.AttachNative(m_pNativeMenu.get());
    return true;
}

bool CDialogWindow::OnInitDialog(native::Hwnd window)
{
    m_hWnd = window;
    if (m_bModal)
        native::MarkModal(window);
    return m_onInit ? m_onInit() : true;
}

void CDialogWindow::OnDestroyed()
{
    m_hWnd = nullptr;
    m_owner.m_systemMenu.AttachNative(nullptr);
    m_pNativeMenu.reset();
}

std::intptr_t CDialogWindow::OnMessage(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Controls, the keyboard's OK and Cancel: the dialog decides, so that notifications
        // raised by its own exchange are held back.
        m_owner.OnControlNotify(static_cast<int>(wParam & 0xFFFF),
                                static_cast<UINT>((wParam >> 16) & 0xFFFF));
        return 0;
    case WM_SYSCOMMAND:
    case WM_PAINT:
    case WM_CLOSE:
    case WM_QUERYDRAGICON:
    case WM_DROPFILES:
        return DispatchFromSystem(message, wParam, lParam);
    default:
        return native::CallDefault(m_hWnd, message, wParam, lParam);
    }
}

std::intptr_t CDialogWindow::DispatchFromSystem(unsigned message, std::uintptr_t wParam,
                                                std::intptr_t lParam)
{
    CWnd::Message msg;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.fromSystem = true;
    const LRESULT result = m_owner.Dispatch(msg);
    if (message != WM_QUERYDRAGICON)
        return result;
    // A handler answers with one of the layer's icons, the default with the system's.
    const MessageMap* map = m_owner.GetMessageMap();
    if (map == nullptr || map->Find(WM_QUERYDRAGICON) == nullptr || result == 0)
        return result;
    const auto* icon = reinterpret_cast<HICON>(result);
    return reinterpret_cast<std::intptr_t>(native::LoadIconImage(icon->id, 32));
}
