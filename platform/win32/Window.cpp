// SPDX-License-Identifier: MIT
// The seam's dialog windows, controls, icons, system menu, painting and drops over the
// Win32 API: the window system's own windows, controls and menus, the dialog manager's
// default handling.
#include <memory>

#include "DialogWindow.h"
#include "Host.h"
#include "Native.h"

struct host::Painting {
    native::Paint paint;
};

namespace host {

bool RunModalDialog(const DialogTemplate& dialog, const ResourceTable& /*resources*/, HWND owner,
                    WindowEvents& events)
{
    // The dialog manager runs the loop, and destroys the window before it returns. The
    // icon controls name the program's own icon resources.
    CDialogWindow window(events, dialog, true);
    return native::RunModal(window.Template(), owner, window) != -1;
}

HWND CreateModelessDialog(const DialogTemplate& dialog, const ResourceTable& /*resources*/,
                          HWND owner, WindowEvents& events)
{
    auto window = std::make_unique<CDialogWindow>(events, dialog, false);
    HWND handle = native::CreateModeless(window->Template(), owner, *window);
    if (handle == nullptr)
        return nullptr;
    window.release()->GiveToWindow();
    native::Show(handle);
    return handle;
}

void EndDialog(HWND window, int result)
{
    if (CDialogWindow::Of(window)->IsModal())
        native::EndModal(window, result);
    else
        native::Hide(window);
}

void DestroyWindow(HWND window)
{
    native::Destroy(window);
}

HWND DefaultOwner()
{
    return native::ActiveWindow();
}

bool DefaultProcessing(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool fromSystem,
                       LRESULT& result)
{
    if (!fromSystem) {
        switch (message) {
        case WM_SETICON:
        case WM_ICONERASEBKGND:
        case WM_QUERYDRAGICON:
            // Their parameters or results are the layer's own icons and device contexts,
            // which the dialog manager would not understand.
            return false;
        default:
            break;
        }
    }
    result = native::CallDefault(window, message, wParam, lParam);
    return true;
}

LRESULT DragIconAnswer(const IconResource* icon)
{
    return reinterpret_cast<LRESULT>(native::LoadIconImage(icon->id, native::IconWidth()));
}

bool IsVisible(HWND window)
{
    return native::IsVisible(window);
}

bool IsMinimized(HWND window)
{
    return native::IsMinimized(window);
}

PixelRect ClientRect(HWND window)
{
    PixelRect rect{0, 0, 0, 0};
    native::ClientSize(window, rect.cx, rect.cy);
    return rect;
}

PixelRect WindowRect(HWND window)
{
    PixelRect rect{0, 0, 0, 0};
    native::FrameRect(window, rect.x, rect.y, rect.cx, rect.cy);
    return rect;
}

PixelRect WorkArea(HWND window)
{
    PixelRect rect{0, 0, 0, 0};
    native::WorkAreaOf(window, rect.x, rect.y, rect.cx, rect.cy);
    return rect;
}

void MoveWindow(HWND window, int x, int y)
{
    native::MoveTo(window, x, y);
}

HWND DialogItem(HWND window, int id)
{
    return native::Item(window, id);
}

std::string ControlText(HWND window, int id)
{
    // UTF-8 of the control's UTF-16 text, in both text forms alike.
    HWND item = native::Item(window, id);
    return item != nullptr ? native::Text(item) : std::string();
}

void SetControlText(HWND window, int id, const std::string& text)
{
    HWND item = native::Item(window, id);
    if (item == nullptr)
        return;
    CDialogWindow* dialog = CDialogWindow::Of(window);
    if (dialog != nullptr)
        dialog->SetByProgram(item, text);
    else
        native::SetText(item, text);
}

bool ControlShows(HWND window, int id, const std::string& text)
{
    return ControlText(window, id) == text;
}

void FocusAndSelect(HWND control)
{
    native::Focus(control);
    if (native::IsEdit(control))
        native::SelectAll(control);
}

void SetEditFilter(HWND edit, const CEditFilter* filter)
{
    if (CDialogWindow* dialog = CDialogWindow::Of(native::Parent(edit)))
        dialog->SetEditFilter(edit, filter);
}

int ComboAddString(HWND combo, const std::string& text)
{
    return native::ComboAdd(combo, text);
}

int ComboSetSelection(HWND combo, int index)
{
    return native::ComboSetSelection(combo, index);
}

int ComboSelection(HWND combo)
{
    return native::ComboSelection(combo);
}

int ComboCount(HWND combo)
{
    return native::ComboCount(combo);
}

void SetWindowIcons(HWND window, const IconResource* big, const IconResource* small)
{
    // WM_SETICON, each at the size the system shows it at (32 and 16 pixels at 96 DPI,
    // more at a higher DPI), from the icon group that the program's resources hold.
    if (big != nullptr)
        native::SetWindowIcon(window, true, native::LoadIconImage(big->id, native::IconWidth()));
    if (small != nullptr)
        native::SetWindowIcon(window, false,
                              native::LoadIconImage(small->id, native::SmallIconWidth()));
}

void BigIconSize(int& width, int& height)
{
    width = native::IconWidth();
    height = native::IconHeight();
}

bool SystemMenu(HWND window, bool revert, std::vector<MenuItem>& items)
{
    if (!CDialogWindow::Of(window)->HasSystemMenu())
        return false;
    if (revert)
        native::SystemMenu(window, true);
    HMENU__* menu = native::SystemMenu(window, false);
    if (menu == nullptr)
        return false;
    items.clear();
    for (const native::MenuItem& item : native::MenuItems(menu))
        items.push_back({item.flags, item.id, item.text});
    return true;
}

bool AppendToSystemMenu(HWND window, const MenuItem& item)
{
    HMENU__* menu = native::SystemMenu(window, false);
    return menu != nullptr && native::AppendMenuItem(menu, {item.flags, item.id, item.text});
}

Painting* BeginPainting(HWND window)
{
    return window != nullptr ? new Painting{native::BeginPainting(window)} : nullptr;
}

void EndPainting(Painting* painting)
{
    native::EndPainting(painting->paint);
    delete painting;
}

bool DrawIcon(Painting* painting, int x, int y, const IconResource* icon)
{
    if (painting->paint.dc == nullptr)
        return false;
    return native::DrawIconAt(painting->paint.dc, x, y,
                              native::LoadIconImage(icon->id, native::IconWidth()));
}

void FillBackground(Painting* painting, const PixelRect& rect)
{
    if (painting->paint.dc != nullptr)
        native::FillWithDialogColour(painting->paint.dc, rect.x, rect.y, rect.x + rect.cx,
                                     rect.y + rect.cy);
}

void AcceptFiles(HWND window, bool accept)
{
    native::AcceptFiles(window, accept);
}

std::vector<std::string> DroppedFiles(HDROP drop)
{
    // DragQueryFileW: the names whole, whatever the shell put in the drop.
    std::vector<std::string> files;
    const unsigned count = native::DropFileCount(drop);
    for (unsigned i = 0; i < count; ++i)
        files.push_back(native::DropFile(drop, i));
    return files;
}

void FinishDrop(HDROP drop)
{
    native::FinishDrop(drop);
}

}  // namespace host
