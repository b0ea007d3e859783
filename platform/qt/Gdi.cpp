/*
 * Draws icons and background fills through a QPainter that the paint context opens on the widget
 * being painted; with no such widget there is no painter, and both drawing calls do nothing.
 */
#include "Gdi.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include "QtHost.h"
#include "Wnd.h"

struct CDC::Painter : QPainter {
    using QPainter::QPainter;
};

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

// Defined here, where Painter is a complete type, because the unique_ptr that owns it must be able
// to delete it.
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
    // A paint device that is no widget makes the cast null, and light gray then replaces the
    // palette's window colour.
    const QWidget* device = dynamic_cast<const QWidget*>(m_painter->device());
    const QColor colour =
        device != nullptr ? device->palette().color(QPalette::Window) : QColor(Qt::lightGray);
    m_painter->fillRect(rect.left, rect.top, rect.Width(), rect.Height(), colour);
}

CPaintDC::CPaintDC(CWnd* wnd)
{
    QWidget* widget = wnd != nullptr ? AfxGetWidget(wnd->GetPaintingHwnd()) : nullptr;
    if (widget != nullptr)
        m_painter = std::make_unique<Painter>(widget);
}

CPaintDC::~CPaintDC()
{
    // Painting on the widget ends before the painter itself is destroyed.
    if (m_painter != nullptr)
        m_painter->end();
}
