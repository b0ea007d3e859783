// SPDX-License-Identifier: MIT
#include "Resources.h"

#include "WinApp.h"

const ResourceTable& AfxGetResources()
{
    // Looked up on each call, so pointers from an earlier table are not exchanged.
    const CWinApp* app = AfxGetApp();
    if (app != nullptr && app->GetResources() != nullptr)
        return *app->GetResources();
    return AfxGetModuleResources();
}
