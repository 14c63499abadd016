// The preview follows the selection only after it has rested for half a
// second, so that moving through a folder with the arrow keys does not read
// every header on the way.
#include "program/audio/views/WaveOpenPreview.h"

#include "foundation/files/TFileName.h"
#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/PeripheryTexts.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/views/WaveFilePreview.h"
#include "program/shell/LocalizedTexts.h"

#include <memory>
#include <string>

namespace {

// Created at WM_INITDIALOG, kept in the dialog's DWLP_USER slot and deleted at WM_DESTROY. Started
// tells that this dialog asked for playback, and PlayCaption which of its two captions the button
// shows now.
struct TPreviewState {
  bool AutoPlay = true;
  UINT_PTR Timer = 0;
  int Countdown = 0;
  bool Started = false;
  bool PlayCaption = true;
};

// The test OpenWavePreview hands to FindDocument; data must point to a TFileName. Documents of
// other classes fail the cast and do not match.
bool SameFile(TDocument const& document, void const* data) {
  auto const* wave = dynamic_cast<TWave const*>(&document);
  return wave != nullptr && wave->IsAttachedTo(*static_cast<TFileName const*>(data));
}

// Null before WM_INITDIALOG and again after WM_DESTROY; HandleHook ignores messages that come
// then.
TPreviewState* StateOf(HWND dialog) {
  return reinterpret_cast<TPreviewState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The selected file, none for a folder or no selection.
bool SelectedFile(HWND dialog, std::wstring& path) {
  wchar_t buffer[MAX_PATH * 2] = {};
  // The hook's window is a child of the open dialog, so the request goes to its parent. The length
  // counts the closing zero, so 1 means an empty path, and an error is negative.
  LRESULT const length =
      SendMessageW(GetParent(dialog), CDM_GETFILEPATH, sizeof buffer / sizeof buffer[0],
                   reinterpret_cast<LPARAM>(buffer));
  if (length <= 1)
    return false;
  DWORD const attributes = GetFileAttributesW(buffer);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return false;
  path = buffer;
  return true;
}

TFileName NameOf(std::wstring const& path) {
  return TFileName(reinterpret_cast<unsigned short const*>(path.c_str()));
}

// Stops only playback this dialog asked for; a sound that was already running when the dialog
// opened goes on.
void StopPreview(TPreviewState& state) {
  if (state.Started && IsPlaybackActive())
    StopPlayback();
  state.Started = false;
}

void Preview(HWND dialog, TPreviewState& state) {
  std::wstring path;
  if (!SelectedFile(dialog, path))
    return;
  OpenWavePreview(NameOf(path));
  // Set without knowing whether playback really began, which is why StopPreview asks the player as
  // well.
  state.Started = true;
}

void ShowLines(HWND dialog, char const* first, char const* second, char const* third) {
  SetDlgItemTextA(dialog, kPreviewLine1, first);
  SetDlgItemTextA(dialog, kPreviewLine2, second);
  SetDlgItemTextA(dialog, kPreviewLine3, third);
}

// Runs when the countdown ends. No file gives dashes, an unreadable one question marks, and both
// stop the running preview. A readable file shows its lines, and if it is playable and automatic
// play is on, it starts at once.
void Refresh(HWND dialog, TPreviewState& state) {
  std::wstring path;
  if (!SelectedFile(dialog, path)) {
    ShowLines(dialog, "-", "-", "-");
    StopPreview(state);
    // With no file to play the button is of use only for stopping what is still playing.
    EnableWindow(GetDlgItem(dialog, kPreviewPlay), IsPlaybackActive());
    return;
  }
  std::unique_ptr<TDocumentInfo> info(
      TWave::GetFactory().QueryInfo(NameOf(path), EDocumentQueryInfoContext(kQueryInfoLines)));
  if (info == nullptr) {
    ShowLines(dialog, "?", "?", "?");
    StopPreview(state);
    return;
  }
  std::string lines[3];
  int index = 0;
  // At most three lines are taken; missing ones stay empty strings and clear their control.
  for (auto* line = info->Lines.GetFirst(); line != nullptr && index < 3;
       line = info->Lines.GetNext(line))
    lines[index++] = line->GetString().c_str();
  ShowLines(dialog, lines[0].c_str(), lines[1].c_str(), lines[2].c_str());
  bool const playable = info->Flags[kInfoPlayable] != 0;
  EnableWindow(GetDlgItem(dialog, kPreviewPlay), playable);
  if (!playable)
    StopPreview(state);
  else if (state.AutoPlay)
    Preview(dialog, state);
}

// Runs after most handled messages, the 100 ms timer included, so the caption also follows
// playback that ends by itself. The comparison keeps the text from being set again on each tick.
void FollowPlayer(HWND dialog, TPreviewState& state) {
  bool const play = !IsPlaybackActive();
  if (play == state.PlayCaption)
    return;
  state.PlayCaption = play;
  SetDlgItemTextA(dialog, kPreviewPlay, ProgramText(play ? kTextPreviewPlay : kTextPreviewStop));
}

UINT_PTR HandleHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* const state = new TPreviewState;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    state->AutoPlay = WaveToggles().AutoPlay;
    CheckDlgButton(dialog, kPreviewAutoPlay, state->AutoPlay ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(dialog, kPreviewPlay, ProgramText(kTextPreviewPlay));
    SetDlgItemTextA(dialog, kPreviewAutoPlay, ProgramText(kTextPreviewAutoPlay));
    state->Timer = SetTimer(dialog, 1, kPreviewTick, nullptr);
    FollowPlayer(dialog, *state);
    return TRUE;
  }
  TPreviewState* const state = StateOf(dialog);
  if (state == nullptr)
    return FALSE;
  switch (message) {
  case WM_NOTIFY: {
    auto const* header = reinterpret_cast<NMHDR const*>(lParam);
    if (header->code == CDN_SELCHANGE) {
      // Each change starts the count again at 5, so in a quick series only the last file reaches 0
      // and is read.
      state->Countdown = kPreviewCountdown;
      // The button stays off until Refresh has judged the new file, but while something plays it
      // must remain usable for stopping.
      if (!IsPlaybackActive())
        EnableWindow(GetDlgItem(dialog, kPreviewPlay), FALSE);
    } else if (header->code == CDN_FILEOK) {
      StopPreview(*state);
      MSG waiting;
      // Dispatches messages already waiting after the stop, before the dialog goes on with the
      // chosen file. The bound of 100 ends the loop even if new messages keep arriving.
      for (int i = 0; i < 100 && PeekMessageW(&waiting, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&waiting);
        DispatchMessageW(&waiting);
      }
    }
    break;
  }
  case WM_TIMER:
    // A countdown of 0 means idle, so Refresh runs once per rest and not on every tick.
    if (state->Countdown > 0 && --state->Countdown == 0)
      Refresh(dialog, *state);
    break;
  case WM_COMMAND:
    if (HIWORD(wParam) != BN_CLICKED)
      return FALSE;
    if (LOWORD(wParam) == kPreviewPlay) {
      if (IsPlaybackActive())
        StopPlayback();
      else if (IsWindowEnabled(GetDlgItem(dialog, kPreviewPlay)))
        Preview(dialog, *state);
    } else if (LOWORD(wParam) == kPreviewAutoPlay) {
      state->AutoPlay = IsDlgButtonChecked(dialog, kPreviewAutoPlay) == BST_CHECKED;
      if (state->AutoPlay && !IsPlaybackActive())
        Preview(dialog, *state);
    }
    break;
  case WM_DESTROY:
    if (state->Timer != 0)
      KillTimer(dialog, state->Timer);
    StopPreview(*state);
    // The check box's state goes back to the settings, from which the next dialog takes it.
    WaveToggles().AutoPlay = state->AutoPlay;
    // The slot is cleared before the state is deleted, so a later message finds null. The return
    // skips FollowPlayer below, which would read the deleted state.
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    delete state;
    return FALSE;
  default:
    return FALSE;
  }
  FollowPlayer(dialog, *state);
  return FALSE;
}

} // namespace

void OpenWavePreview(TFileName const& name) {
  StopPlayback();
  TDocManager* const manager = DocManager();
  if (manager == nullptr)
    return;
  // Must be asked before OpenDocument, after which the file would count as open in any case. The
  // answer keeps a document the user already had open from being given a limited life or closed
  // here.
  bool const wasOpen = manager->FindDocument(&TWave::GetFactory(), &SameFile, &name) != nullptr;
  TOpenDocumentOptions options;
  options.UpdateRecent = false;
  options.Activate = false;
  auto* const wave =
      dynamic_cast<TWave*>(manager->OpenDocument(TWave::GetFactory(), name, options));
  if (wave == nullptr)
    return;
  if (!wasOpen)
    wave->SetHasLimitedLife(true);
  if (wave->GetLength() > 0 || wasOpen) {
    // A document that was already open is rewound too, so its own cursor moves to the start.
    wave->SetCursorPosition(0);
    wave->Play(0, kPlayFromCursor, -1, 0, nullptr, 0);
  } else {
    wave->Close();
  }
}

void InstallWaveOpenDialogHook(OPENFILENAMEW& record) {
  // The template and the CDN_ notifications that HandleHook answers need the Explorer style.
  record.Flags |= OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_EXPLORER;
  TModule* const language = GetLocalizedRsc();
  // The template is looked up in the language library if there is one, else in the program itself.
  record.hInstance = language != nullptr ? language->GetHandle() : GetModuleHandleW(nullptr);
  record.lpTemplateName = MAKEINTRESOURCEW(kPreviewTemplate);
  record.lpfnHook = &WaveOpenDialogHook;
}

// Exceptions must not pass through the Windows code that calls the hook. FALSE leaves the message
// to the dialog's default handling.
UINT_PTR CALLBACK WaveOpenDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return HandleHook(dialog, message, wParam, lParam);
  } catch (...) {
    return FALSE;
  }
}
