// The device's entry point. A program's main() calls DeviceMain, which reads the device options,
// sets the device up (clock, screen, registry file, program folder, trace, radio) and runs the
// program's application object (AfxWinMain) under the chosen host:
//
//   fernwick [--headless] [--script FILE] [--text] [--screen WxH] [--zoom N] [--radio SOURCE]
//            [--registry FILE] [--program-dir DIR] [--clock YYYY-MM-DDTHH:MM:SS] [--trace]
//
// The host: the window host when a display can be opened; else, without a script, the text host
// when standard output is a terminal (or always with --text), and with no terminal either the
// unattended host, on real time until a signal; with a script (or --headless) the headless host.
//
// Exit codes: the program's own (0 after a normal end); 2 for bad options or a script line that
// cannot be parsed; 3 when the script ended while the program still ran (the program is stopped
// without running its exit code or destructors: nothing is saved); 4 when a script command failed
// at run time (a message box with no answer waiting, an answer that fits no button, no OK button,
// a file that could not be written).
#pragma once

int DeviceMain(int argc, char** argv);
