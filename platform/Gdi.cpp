#include "Gdi.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include "Wnd.h"

int GetSystemMetrics(int index)
{
    // A big icon is 32x32 at every screen resolution the dialogs are laid out for.
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    default:
        return 0;
    }
}

CDC::~CDC() = default;

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (m_painter == nullptr || icon == nullptr)
        return FALSE;
    m_painter->drawPixmap(x, y, QPixmap(icon->image32));
    return TRUE;
}

void CDC::FillBackground(const CRect& rect)
{
    if (m_painter == nullptr)
        return;
    const QWidget* device = dynamic_cast<const QWidget*>(m_painter->device());
    const QColor colour = device != nullptr ? device->palette().color(QPalette::Window)
                                            : QColor(Qt::lightGray);
    m_painter->fillRect(rect.left, rect.top, rect.Width(), rect.Height(), colour);
}

CPaintDC::CPaintDC(CWnd* wnd)
{
    QWidget* widget = wnd != nullptr ? wnd->PaintingWidget() : nullptr;
    if (widget != nullptr)
        m_painter = std::make_unique<QPainter>(widget);
}

CPaintDC::~CPaintDC()
{
    if (m_painter != nullptr)
        m_painter->end();
}
