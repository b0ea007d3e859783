// SPDX-License-Identifier: MIT
// The program: its one application object, and the entry point that hands over to the
// layer's start-up.

#include "FileSizeLimit.h"
#include "TagToolApp.h"

// Constructed during static initialisation, before main; it touches nothing of the window system.
CTagToolApp theApp;

int main(int argc, char* argv[])
{
    IgnoreFileSizeLimitSignal();  // a size limit fails a save instead of ending the program
    return AfxWinMain(argc, argv);
}
