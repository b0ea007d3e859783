// SPDX-License-Identifier: MIT
#pragma once
// The Qt implementation's own face, for code that holds Qt itself: the dialog tests, the
// screenshot tool, the benchmark. It is not on the dialogs' include path: app/ sees
// only the shared interface, where a window is an opaque HWND.

#include <vector>

#include <QRect>
#include <QSize>
#include <QStringList>

#include "Afx.h"
#include "Prompts.h"

class QFont;
class QWidget;

// A window handle of this implementation is the Qt widget itself.
inline QWidget* AfxGetWidget(HWND window)
{
    return reinterpret_cast<QWidget*>(window);
}

inline HWND AfxGetHwnd(QWidget* widget)
{
    return reinterpret_cast<HWND>(widget);
}

// The property the layer sets on a dialog window it runs modally, so that a host can
// tell such a window by itself: one without an owner is no modal window to Qt.
constexpr const char* kAfxModalProperty = "quorvaneModal";

// The control with identifier `id` among the children of a dialog window built by the
// layer; for code that holds only the Qt window (a modal dialog found on screen).
QWidget* AfxFindControl(QWidget* window, int id);

// The dialog font's base units: average character width and height in pixels.
QSize DialogBaseUnits(const QFont& font);
// A template rectangle in pixels.
QRect DialogUnitsToPixels(const QFont& font, int x, int y, int cx, int cy);

// A file dialog's filters as Qt's file dialog takes them, in their order: each
// description as the program wrote it, then the patterns Qt matches in parentheses, where
// "*.*", every file on Windows, is "*".
QStringList AfxToNameFilters(const std::vector<FileFilter>& filters);
