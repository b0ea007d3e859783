// SPDX-License-Identifier: MIT
#include "MessageMap.h"

const MessageMapEntry* MessageMap::Find(UINT message, UINT code, UINT id) const
{
    // The derived class's table is searched before its base's, so a derived entry hides a base
    // entry for the same message.
    for (const MessageMap* map = this; map != nullptr; map = map->base) {
        for (std::size_t i = 0; i < map->count; ++i) {
            const MessageMapEntry& e = map->entries[i];
            if (e.message != message)
                continue;
            // Only WM_COMMAND compares code and id; other messages match on the message alone.
            if (message != WM_COMMAND || (e.code == code && e.id == id))
                return &e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code)
{
    const MessageMap* map = GetMessageMap();
    const MessageMapEntry* entry = map != nullptr ? map->Find(WM_COMMAND, code, id) : nullptr;
    // FALSE lets CWnd::OnCmdMsg offer the command to the application next.
    if (entry == nullptr)
        return FALSE;
    (this->*entry->onCommand)();
    return TRUE;
}

const MessageMap* CCmdTarget::GetMessageMap() const
{
    return nullptr;
}
