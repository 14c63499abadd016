// The audio preview of the file-open dialog: the information lines of the
// selected file and a play button, on the dialog's child template 74.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEOPENPREVIEW_H
#define PROGRAM_AUDIO_VIEWS_WAVEOPENPREVIEW_H

#include <windows.h>

#include <commdlg.h>

class TFileName;

// Controls of the child template.
enum : int {
  kPreviewPlay = 100,
  kPreviewAutoPlay = 101,
  kPreviewLine2 = 200,
  kPreviewLine3 = 201,
  kPreviewLine1 = 202,
  kPreviewTemplate = 74,
};
// Timer ticks between the last selection change and the refresh.
constexpr int kPreviewCountdown = 5;
constexpr UINT kPreviewTick = 100;

// Plays the file from its start; a document opened for it closes when its
// playback ends, and an empty new one is closed at once.
void OpenWavePreview(TFileName const& name);
// The hook with the language library's template 74 (the library must be
// loaded).
void InstallWaveOpenDialogHook(OPENFILENAMEW& record);
UINT_PTR CALLBACK WaveOpenDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
