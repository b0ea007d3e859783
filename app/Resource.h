// SPDX-License-Identifier: MIT
#pragma once
// Resource identifiers of the program: dialogs, controls, strings, icons, commands.
// Plain #defines, so that a Windows resource script can include this file as well.

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_FILE_PATH 1001
#define IDC_BROWSE 1002
#define IDC_INFO 1003
#define IDC_REMOVE_TAG 1004
#define IDC_TITLE 1005
#define IDC_SAVE_TAG 1006
#define IDC_ARTIST 1007
#define IDC_ALBUM 1008
#define IDC_YEAR 1009
#define IDC_COMMENT 1010
#define IDC_TRACK 1013
#define IDC_GENRE 1014

// The system-menu command of the About box. System commands keep their low four bits
// clear, so it is a multiple of 16 below 0xF000.
#define IDM_ABOUTBOX 0x0010
