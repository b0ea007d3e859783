// SPDX-License-Identifier: MIT
// The seam's dialog windows, controls, icons, system menu, painting and drops over Qt
// Widgets: a window handle is the widget itself, a dialog window a CDialogWindow.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include "DialogWindow.h"
#include "Host.h"
#include "QtHost.h"
#include "TextForm.h"

struct host::Painting {
    explicit Painting(QWidget* widget)
        : painter(widget)
    {
    }
    QPainter painter;
};

namespace {

QComboBox* ComboOf(HWND combo)
{
    return qobject_cast<QComboBox*>(AfxGetWidget(combo));
}

QIcon IconOf(const IconResource* big, const IconResource* small)
{
    QIcon icon;
    if (big != nullptr)
        icon.addPixmap(QPixmap(big->image32));
    if (small != nullptr)
        icon.addPixmap(QPixmap(small->image16));
    return icon;
}

TextForm FormOf(const CDialogWindow* window, int id)
{
    const ControlTemplate* info = window->ControlInfo(id);
    return info != nullptr ? info->form : TextForm::Text;
}

}  // namespace

namespace host {

bool RunModalDialog(const DialogTemplate& dialog, const ResourceTable& resources, HWND owner,
                    WindowEvents& events)
{
    QPointer<CDialogWindow> window =
        new CDialogWindow(events, dialog, resources, AfxGetWidget(owner));
    window->setProperty(kAfxModalProperty, true);
    window->Initialize();
    if (owner != nullptr) {
        window->setWindowModality(Qt::ApplicationModal);
        window->exec();
    } else {
        window->RunWithoutOwner();
    }
    delete window.data();
    return true;
}

HWND CreateModelessDialog(const DialogTemplate& dialog, const ResourceTable& resources, HWND owner,
                          WindowEvents& events)
{
    auto* window = new CDialogWindow(events, dialog, resources, AfxGetWidget(owner));
    window->Initialize();
    window->show();
    return AfxGetHwnd(window);
}

void EndDialog(HWND window, int result)
{
    WindowOf(window)->End(result);
}

void DestroyWindow(HWND window)
{
    delete WindowOf(window);
}

HWND DefaultOwner()
{
    return AfxGetHwnd(QApplication::activeModalWidget());
}

bool DefaultProcessing(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool /*fromSystem*/,
                       LRESULT& result)
{
    // What the window system would do for a dialog, which Qt leaves to the program.
    CDialogWindow* dialog = WindowOf(window);
    switch (message) {
    case WM_SYSCOMMAND:
        result = 0;
        // The low four bits belong to the system and say nothing about the command.
        switch (static_cast<UINT>(wParam) & 0xFFF0) {
        case SC_CLOSE:
            result = dialog->Events().OnMessage(WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            dialog->showMinimized();
            break;
        case SC_RESTORE:
            dialog->showNormal();
            break;
        default:
            break;
        }
        return true;
    case WM_PAINT:
        // The window's paint event, which it sent along as lParam.
        if (lParam != 0)
            dialog->DefaultPaint(reinterpret_cast<QPaintEvent*>(lParam));
        result = 0;
        return true;
    default:
        return false;
    }
}

LRESULT DragIconAnswer(const IconResource* icon)
{
    // Qt never asks: the icon is the layer's answer as it is.
    return reinterpret_cast<LRESULT>(icon);
}

bool IsVisible(HWND window)
{
    return WindowOf(window)->isVisible();
}

bool IsMinimized(HWND window)
{
    return WindowOf(window)->isMinimized();
}

PixelRect ClientRect(HWND window)
{
    const CDialogWindow* dialog = WindowOf(window);
    return {0, 0, dialog->width(), dialog->height()};
}

PixelRect WindowRect(HWND window)
{
    const QRect frame = AfxGetWidget(window)->frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

PixelRect WorkArea(HWND window)
{
    const QScreen* screen = AfxGetWidget(window)->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    return {area.x(), area.y(), area.width(), area.height()};
}

void MoveWindow(HWND window, int x, int y)
{
    // A window's position is that of its frame.
    AfxGetWidget(window)->move(x, y);
}

HWND DialogItem(HWND window, int id)
{
    return AfxGetHwnd(WindowOf(window)->Control(id));
}

std::string ControlText(HWND window, int id)
{
    const CDialogWindow* dialog = WindowOf(window);
    if (dialog->Control(id) == nullptr)
        return std::string();
    return TextToBytes(dialog->ControlText(id), FormOf(dialog, id));
}

void SetControlText(HWND window, int id, const std::string& text)
{
    CDialogWindow* dialog = WindowOf(window);
    if (dialog->Control(id) != nullptr)
        dialog->SetControlText(id, BytesToText(text, FormOf(dialog, id)));
}

bool ControlShows(HWND window, int id, const std::string& text)
{
    // Compared as text: bytes that are no text of their form show as what they stand for.
    const CDialogWindow* dialog = WindowOf(window);
    return dialog->ControlText(id) == BytesToText(text, FormOf(dialog, id));
}

void FocusAndSelect(HWND control)
{
    QWidget* widget = AfxGetWidget(control);
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->selectAll();
}

void SetEditFilter(HWND edit, const CEditFilter* filter)
{
    QWidget* widget = AfxGetWidget(edit);
    auto* dialog = dynamic_cast<CDialogWindow*>(widget->window());
    if (dialog != nullptr)
        dialog->SetEditFilter(widget, filter);
}

int ComboAddString(HWND combo, const std::string& text)
{
    QComboBox* box = ComboOf(combo);
    if (box == nullptr)
        return CB_ERR;
    // Qt selects the first item added to an empty list; the window system does not.
    const int selected = box->currentIndex();
    box->addItem(BytesToText(text, TextForm::Text));
    box->setCurrentIndex(selected);
    return box->count() - 1;
}

int ComboSetSelection(HWND combo, int index)
{
    QComboBox* box = ComboOf(combo);
    if (box == nullptr)
        return CB_ERR;
    const bool inRange = index >= 0 && index < box->count();
    box->setCurrentIndex(inRange ? index : -1);
    return inRange ? index : CB_ERR;
}

int ComboSelection(HWND combo)
{
    const QComboBox* box = ComboOf(combo);
    return box != nullptr ? box->currentIndex() : CB_ERR;
}

int ComboCount(HWND combo)
{
    const QComboBox* box = ComboOf(combo);
    return box != nullptr ? box->count() : CB_ERR;
}

void SetWindowIcons(HWND window, const IconResource* big, const IconResource* small)
{
    WindowOf(window)->setWindowIcon(IconOf(big, small));
}

void BigIconSize(int& width, int& height)
{
    // The same at every screen resolution the dialogs are laid out for.
    width = kBigIconSize;
    height = kBigIconSize;
}

bool SystemMenu(HWND window, bool revert, std::vector<MenuItem>& items)
{
    CDialogWindow* dialog = WindowOf(window);
    if (!dialog->HasSystemMenu())
        return false;
    if (revert)
        dialog->RevertSystemMenu();
    items = dialog->SystemMenuItems();
    return true;
}

bool AppendToSystemMenu(HWND window, const MenuItem& item)
{
    WindowOf(window)->AppendToSystemMenu(item);
    return true;
}

Painting* BeginPainting(HWND window)
{
    return window != nullptr ? new Painting(AfxGetWidget(window)) : nullptr;
}

void EndPainting(Painting* painting)
{
    painting->painter.end();
    delete painting;
}

bool DrawIcon(Painting* painting, int x, int y, const IconResource* icon)
{
    painting->painter.drawPixmap(x, y, QPixmap(icon->image32));
    return true;
}

void FillBackground(Painting* painting, const PixelRect& rect)
{
    const QWidget* device = dynamic_cast<const QWidget*>(painting->painter.device());
    const QColor colour =
        device != nullptr ? device->palette().color(QPalette::Window) : QColor(Qt::lightGray);
    painting->painter.fillRect(rect.x, rect.y, rect.cx, rect.cy, colour);
}

void AcceptFiles(HWND window, bool accept)
{
    WindowOf(window)->AcceptFiles(accept);
}

std::vector<std::string> DroppedFiles(HDROP drop)
{
    return drop->files;
}

void FinishDrop(HDROP drop)
{
    // The window that made the drop owns it; what is released here is its list.
    drop->files = {};
}

}  // namespace host
