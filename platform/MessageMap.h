// SPDX-License-Identifier: MIT
#pragma once
// Message maps: each dialog (and the application) keeps a constant table, in its own
// .cpp, from a message — a control's notification, a system command, painting, the drag
// icon — to the member function that handles it. A table names its base's table, so
// what a class does not handle goes on to the class it derives from.

#include <cstddef>

#include "Afx.h"
#include "Gdi.h"

class CCmdTarget;

using AfxCommandHandler = void (CCmdTarget::*)();
using AfxSysCommandHandler = void (CCmdTarget::*)(UINT, LPARAM);
using AfxQueryDragIconHandler = HICON (CCmdTarget::*)();
using AfxDropFilesHandler = void (CCmdTarget::*)(HDROP);

struct MessageMapEntry {
    UINT message;  // WM_COMMAND, WM_SYSCOMMAND, WM_PAINT, WM_QUERYDRAGICON or WM_DROPFILES
    UINT code;     // WM_COMMAND: the notification (BN_CLICKED, EN_CHANGE)
    UINT id;       // WM_COMMAND: the control or command identifier
    AfxCommandHandler onCommand;  // WM_COMMAND and WM_PAINT
    AfxSysCommandHandler onSysCommand;
    AfxQueryDragIconHandler onQueryDragIcon;
    AfxDropFilesHandler onDropFiles;
};

struct MessageMap {
    const MessageMap* base;
    const MessageMapEntry* entries;
    std::size_t count;

    // The first entry for the message in this table or its bases, or nullptr.
    const MessageMapEntry* Find(UINT message, UINT code = 0, UINT id = 0) const;
};

// Entries. The handler is a member of the class whose table it is; the table holds it as
// a member of the common base, and the call goes back through the object it belongs to.
// (The tables are const, not constexpr: compilers differ on converting member pointers
// in constant expressions.)
template <class T>
inline MessageMapEntry MapCommand(UINT code, UINT id, void (T::*handler)())
{
    return {WM_COMMAND, code,    id,     static_cast<AfxCommandHandler>(handler),
            nullptr,    nullptr, nullptr};
}

template <class T>
inline MessageMapEntry MapClicked(UINT id, void (T::*handler)())
{
    return MapCommand(BN_CLICKED, id, handler);
}

template <class T>
inline MessageMapEntry MapEditChange(UINT id, void (T::*handler)())
{
    return MapCommand(EN_CHANGE, id, handler);
}

template <class T>
inline MessageMapEntry MapSysCommand(void (T::*handler)(UINT, LPARAM))
{
    return {WM_SYSCOMMAND, 0,      0, nullptr, static_cast<AfxSysCommandHandler>(handler),
            nullptr,       nullptr};
}

template <class T>
inline MessageMapEntry MapPaint(void (T::*handler)())
{
    return {WM_PAINT, 0, 0, static_cast<AfxCommandHandler>(handler), nullptr, nullptr, nullptr};
}

template <class T>
inline MessageMapEntry MapQueryDragIcon(HICON (T::*handler)())
{
    return {WM_QUERYDRAGICON, 0, 0, nullptr, nullptr, static_cast<AfxQueryDragIconHandler>(handler),
            nullptr};
}

template <class T>
inline MessageMapEntry MapDropFiles(void (T::*handler)(HDROP))
{
    return {
        WM_DROPFILES, 0, 0, nullptr, nullptr, nullptr, static_cast<AfxDropFilesHandler>(handler)};
}

// The root of command routing: the application and every window.
class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Runs the handler of command `id` with notification `code`; false when none has one.
    virtual BOOL OnCmdMsg(UINT id, UINT code);

protected:
    virtual const MessageMap* GetMessageMap() const;
};
