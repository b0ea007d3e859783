// SPDX-License-Identifier: MIT
// Painting through the window system's paint of the window in hand.
#include "Gdi.h"

#include "Host.h"
#include "Wnd.h"

int GetSystemMetrics(int index)
{
    int width = 0;
    int height = 0;
    host::BigIconSize(width, height);
    switch (index) {
    case SM_CXICON:
        return width;
    case SM_CYICON:
        return height;
    default:
        return 0;
    }
}

CDC::~CDC() = default;

// Returns FALSE both when there is nothing to draw on or with and when the window system fails to
// draw.
BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (m_pPainting == nullptr || icon == nullptr)
        return FALSE;
    return host::DrawIcon(m_pPainting, x, y, icon) ? TRUE : FALSE;
}

void CDC::FillBackground(const CRect& rect)
{
    // The host takes an origin and a size, not edges: a rect of 10, 20, 110, 70 goes over as 10,
    // 20, 100, 50.
    if (m_pPainting != nullptr)
        host::FillBackground(m_pPainting, {rect.left, rect.top, rect.Width(), rect.Height()});
}

CPaintDC::CPaintDC(CWnd* wnd)
{
    // GetPaintingHwnd gives nullptr unless the window is handling WM_PAINT, so no window is named
    // outside a paint.
    m_pPainting = host::BeginPainting(wnd != nullptr ? wnd->GetPaintingHwnd() : nullptr);
}

CPaintDC::~CPaintDC()
{
    if (m_pPainting != nullptr)
        host::EndPainting(m_pPainting);
}
