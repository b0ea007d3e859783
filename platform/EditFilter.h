// SPDX-License-Identifier: MIT
#pragma once
// What an edit takes from its user. The window system asks the filter before it keeps
// any change the user makes to the edit's text (a typed character, a paste, a cut, a
// deletion, an undo, an input method's text); a change the filter refuses is not made,
// and the window system beeps as it does at a full field. Text the program sets
// (SetDlgItemText, the data exchange) is never asked about.

#include <string>

class CEditFilter {
public:
    virtual ~CEditFilter() = default;

    // Whether the edit may go from `before`, its text, to `after`, what the user's
    // change makes of it; both in the edit's text form (Resources.h). Asked only for a
    // change (`after` differs from `before`).
    virtual bool Takes(const std::string& before, const std::string& after) const = 0;
};
