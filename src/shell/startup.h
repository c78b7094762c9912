#pragma once

// The program's start: hands a second start over to the running program, builds the
// splash window, the main window and the shared windows in their order, and runs the
// event loop. Returns the program's exit code.
int RunDorva(int argc, char **argv);
