// The window thread's steps that belong to the handset shell, in the order start-up calls
// them.
#pragma once

#include <string>

// The Qt application, created on the process's first thread before any window.
void shellInit(const char* argv0);
// The beep thread, created suspended with the tone buffer.
void shellCreateBeepThread();
// The built-in key table and 120 x 160 LCD pixel buffer, white background.
void shellSelectBuiltinKeyTable();
// The handset window, handed to the socket layer.
void shellCreateWindow();
// The launcher dialog (launcher mode only). Fills the start-up settings; Exit ends the process.
void shellRunLauncher();
// skinLoad: 0 when loaded and the font library bound, -1 otherwise.
int shellLoadSkin(const char* path);
// Binds the MA-3 sound library; false when it cannot be loaded.
bool shellBindMa3();
// Loads the handset picture and creates the window's bitmaps; false when it is missing or
// unusable, with the reason in *why when given.
bool shellLoadPicture(std::string* why = nullptr);
// The picture's file name (the skin's BMP_UP), for the message when it is missing.
const char* shellPictureFile();
// Sizes the window to the picture plus the status band, places and shows it.
void shellShowWindow();
void shellClearLcd();
void shellCreateMidiSequencer();
// Lights the backlight for 7000 ms.
void shellLightBacklight();
// Runs the message loop until it ends.
void shellRunMessageLoop();
// Ends the message loop; callable from any thread.
void shellQuitMessageLoop();
// Stops MA-3 sound when the library is bound.
void shellStopMa3();
// Destroys the window and the application once the loop has ended.
void shellTeardown();
