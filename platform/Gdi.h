// SPDX-License-Identifier: MIT
#pragma once
// Icons, rectangles and painting: what a dialog needs to draw its icon while minimized.

#include "Afx.h"
#include "Resources.h"

class CWnd;
namespace host {
struct Painting;
}

// An icon handle names an icon group of the resource table; like a resource icon of
// the window system, it is shared and never destroyed.
using HICON = const IconResource*;

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// SM_CXICON and SM_CYICON: the size of a big icon on this screen; 0 for other indices.
int GetSystemMetrics(int index);

class CDC;
using HDC = CDC*;

// A device context: a painter on a window, for the duration of one paint.
class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    // Draws the big image of `icon` with its top-left corner at x, y.
    BOOL DrawIcon(int x, int y, HICON icon);

    // Fills `rect` with the dialog background colour.
    void FillBackground(const CRect& rect);

    HDC GetSafeHdc() { return this; }

protected:
    // The paint in progress, or nullptr: nothing is drawn.
    host::Painting* m_pPainting = nullptr;
};

// Begins painting the window that is handling WM_PAINT; ends it when destroyed. Outside
// a paint it draws nothing.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
};
