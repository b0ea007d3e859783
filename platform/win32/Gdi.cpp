/*
 * Paints a window's background and icon through a paint session that lasts as long as a CPaintDC
 * object: its constructor begins the session and its destructor ends it. Drawing belongs between
 * the two. Without a window no session is made, and drawing then has no effect, with DrawIcon
 * returning FALSE.
 */
#include "Gdi.h"

#include "Native.h"
#include "Wnd.h"

struct CDC::Painter {
    native::Paint paint;
};

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
        return native::IconWidth();
    case SM_CYICON:
        return native::IconHeight();
    default:
        return 0;
    }
}

// Defined here, where Painter is a complete type.
CDC::~CDC() = default;

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (m_painter == nullptr || m_painter->paint.dc == nullptr || icon == nullptr)
        return FALSE;
    return native::DrawIconAt(m_painter->paint.dc, x, y, native::LoadIconImage(icon->id, 32))
        ? TRUE
        : FALSE;
}

void CDC::FillBackground(const CRect& rect)
{
    if (m_painter != nullptr && m_painter->paint.dc != nullptr)
        native::FillWithDialogColour(m_painter->paint.dc, rect.left, rect.top, rect.right,
                                     rect.bottom);
}

CPaintDC::CPaintDC(CWnd* wnd)
{
    HWND window = wnd != nullptr ? wnd->GetPaintingHwnd() : nullptr;
    if (window != nullptr)
        m_painter = std::make_unique<Painter>(Painter{native::BeginPainting(window)});
}

CPaintDC::~CPaintDC()
{
    if (m_painter != nullptr)
        native::EndPainting(m_painter->paint);
}
