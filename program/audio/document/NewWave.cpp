/*
 * Works out the sample pattern of a new wave and asks the user for it in a dialog.
 * RunNewWaveDialog shows the dialog on a copy of the pattern; as the window closes, CleanupWindow
 * has Store read the controls into g_choice. After OK the choice goes into the shared wave
 * settings, and GetNewWaveSamplePattern builds the caller's pattern from these. A change among the
 * rate buttons comes back through NewWaveGroupBox to EnableControls.
 */
#include "program/audio/document/NewWave.h"

#include "framework/base/TUIThreadCore.h"
#include "framework/dialogs/TBitmapControl.h"
#include "framework/valueedit/TSpinEdit.h"
#include "program/audio/document/WaveSettings.h"
#include "program/shell/LocalizedTexts.h"

#include <algorithm>

namespace {

TNewWaveAsker Asker = nullptr;

enum : int { kPictureBitmap = 114, kOkBitmap = 22100, kCancelBitmap = 22101, kHelpBitmap = 22102 };

// The order is that of the radio ids: index 0 is kFirstRate, and index 5, 44100 Hz, is 214. A rate
// added here needs its button before kOtherRate.
constexpr int kRates[] = {192000, 96000, 88200, 64000, 48000, 44100, 32000, 22050, 11025};
constexpr int kRateCount = static_cast<int>(sizeof kRates / sizeof kRates[0]);

struct TDepthChoice {
  int Control;
  std::uint32_t Bit;
  int Bits;
};
constexpr TDepthChoice kDepths[] = {{NewWaveDialog::k8Bits, kSfDepth8, 8},
                                    {NewWaveDialog::k16Bits, kSfDepth16, 16},
                                    {NewWaveDialog::k20Bits, kSfDepth20, 20},
                                    {NewWaveDialog::k24Bits, kSfDepth24, 24},
                                    {NewWaveDialog::k32Bits, kSfDepth32, 32}};

// What the dialog read from its controls as it closed.
struct TNewWaveChoice {
  int Channels = 2;
  int Resolution = 16;
  unsigned OtherRate = 44100;
  unsigned Rate = 44100;
};
// Carries the values out of the dialog, whose controls are gone once Execute returns. Store fills
// it on Cancel as well, so it is to be used after IDOK alone.
TNewWaveChoice g_choice;

bool ButtonChecked(HWND dialog, int id) {
  return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

} // namespace

// NewChannels 3 is cut to 2 channels with interleaving off, and 0 or less becomes 1 channel.
TSamplePattern GetNewWaveSamplePattern() {
  TWaveToggles const& settings = WaveToggles();
  // "Chan" 3 is a stereo wave kept in a file per channel.
  int const channels = std::max(1, std::min(settings.NewChannels, 2));
  bool const interleaved = settings.NewChannels != 3;
  std::uint32_t const code = settings.NewResolution == 32
                                 ? std::uint32_t(kSfFloat32LE)
                                 : MakeSampleFormatCode(settings.NewResolution, 1);
  return TSamplePattern(code, channels, interleaved, static_cast<int>(settings.NewRate));
}

DEFINE_RESPONSE_TABLE1(NewWaveDialog, Dialog)
END_RESPONSE_TABLE;

NewWaveDialog::NewWaveDialog(TWindow* parent, TSamplePattern& pattern, bool allow8Bits,
                             bool allowChannels, bool allowDepth, bool floatLabel,
                             std::uint32_t depthMask)
    : Dialog(parent, kResourceId, GetLocalizedRsc()), RateEdit(nullptr), DepthMask(depthMask),
      Allow8Bits(allow8Bits), AllowChannels(allowChannels), AllowDepth(allowDepth),
      FloatLabel(floatLabel), Pattern(pattern) {
  CreateBitmapButton(IDOK, kOkBitmap);
  CreateBitmapButton(IDCANCEL, kCancelBitmap);
  CreateBitmapButton(20014, kHelpBitmap);
  new TBitmapControl(this, kPicture, kPictureBitmap, TBitmapControl::NoFrame);
  auto* const group = new NewWaveGroupBox(this, kRateGroup);
  for (int id = kFirstRate; id <= kOtherRate; ++id)
    new TRadioButton(this, id, group);
  // Pattern is a reference, so this changes the object passed in before any OK; the copy made by
  // RunNewWaveDialog keeps the change from its own caller.
  if (!AllowDepth && Pattern.Format.BitDepth == 8)
    Pattern.Format.SetBitDepth(16, 1);
  RateEdit = new TRangeSpinEdit(this, kRateEdit);
  RateEdit->SpinAttr.SetRange(2000, 100000);
  RateEdit->SpinAttr.AddSlider(0, 999, 1.0);
  RateEdit->SpinAttr.AddSlider(0, 999, 1000.0);
  RateEdit->SpinAttr.SetInitial(Pattern.SampleRate);
  RateEdit->SpinAttr.SetIncrement(5);
  RateEdit->SpinAttr.SetLargeIncrement(10000);
}

NewWaveDialog::~NewWaveDialog() = default;

void NewWaveDialog::SetupWindow() {
  Dialog::SetupWindow();
  HWND const dialog = GetHandle();
  // Layout 1 is mono and 3 has both channel bits set. A stereo wave that is not interleaved leaves
  // both buttons clear, which Store reads back as 3.
  std::uint32_t const layout = Pattern.Channels.GetLayout();
  // The choice is read back from the buttons on OK, so nothing of the
  // stored "Chan" needs adjusting here (Cancel must leave it as it is).
  if (layout == 1) {
    ::CheckDlgButton(dialog, kMono, BST_CHECKED);
  } else if (layout == 3 && Pattern.Interleaved != 0) {
    ::CheckDlgButton(dialog, kStereo, BST_CHECKED);
  }
  for (TDepthChoice const& depth : kDepths) {
    if ((Pattern.Format.Code & depth.Bit) != 0) {
      ::CheckDlgButton(dialog, depth.Control, BST_CHECKED);
      break;
    }
  }
  // A rate without its own button selects kOtherRate. The check has to precede EnableControls,
  // which turns the edit on or off by that button.
  int rate = kOtherRate;
  for (int i = 0; i < kRateCount; ++i)
    if (kRates[i] == Pattern.SampleRate)
      rate = kFirstRate + i;
  ::CheckDlgButton(dialog, rate, BST_CHECKED);
  EnableControls();
  // The placeholder 109 marks where the frame around the choices ends.
  RECT placer{};
  RECT frame{};
  HWND const placerWindow = ::GetDlgItem(dialog, kPlacer);
  HWND const frameWindow = ::GetDlgItem(dialog, kFrame);
  if (placerWindow != nullptr && frameWindow != nullptr) {
    ::ShowWindow(placerWindow, SW_HIDE);
    ::GetWindowRect(placerWindow, &placer);
    ::GetWindowRect(frameWindow, &frame);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placer), 2);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
    // Four vertical dialog units, turned into pixels: if they make 8, with the placeholder at 200
    // and the frame's top at 20, the frame becomes 188 high.
    RECT units{0, 0, 0, 4};
    ::MapDialogRect(dialog, &units);
    ::SetWindowPos(frameWindow, nullptr, 0, 0, frame.right - frame.left,
                   placer.top + units.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (FloatLabel != 0)
    ::SetDlgItemTextA(dialog, k32Bits, ProgramText(kTextDepthFloat));
}

void NewWaveDialog::EnableControls() {
  HWND const dialog = GetHandle();
  if (dialog == nullptr)
    return;
  // A depth needs both AllowDepth and its bit in DepthMask; 8 bits need Allow8Bits besides.
  for (TDepthChoice const& depth : kDepths) {
    bool enable = AllowDepth != 0 && (DepthMask & depth.Bit) != 0;
    if (depth.Bits == 8)
      enable = enable && Allow8Bits != 0;
    ::EnableWindow(::GetDlgItem(dialog, depth.Control), enable);
  }
  ::EnableWindow(::GetDlgItem(dialog, kMono), AllowChannels != 0);
  ::EnableWindow(::GetDlgItem(dialog, kStereo), AllowChannels != 0);
  if (RateEdit->GetHandle() != nullptr)
    ::EnableWindow(RateEdit->GetHandle(), ButtonChecked(dialog, kOtherRate));
}

void NewWaveDialog::CleanupWindow() {
  Store();
  Dialog::CleanupWindow();
}

// Read while the controls live; RunNewWaveDialog takes it only after OK.
void NewWaveDialog::Store() {
  HWND const dialog = GetHandle();
  TNewWaveChoice choice;
  choice.Channels = ButtonChecked(dialog, kMono) ? 1 : ButtonChecked(dialog, kStereo) ? 2 : 3;
  // The mask is tested again because SetupWindow can check a button that EnableControls then
  // disables: a 24-bit pattern with no 24-bit depth in the mask ends up as 16.
  if (Allow8Bits != 0 && ButtonChecked(dialog, k8Bits) && (DepthMask & kSfDepth8) != 0)
    choice.Resolution = 8;
  else if (ButtonChecked(dialog, k20Bits) && (DepthMask & kSfDepth20) != 0)
    choice.Resolution = 20;
  else if (ButtonChecked(dialog, k24Bits) && (DepthMask & kSfDepth24) != 0)
    choice.Resolution = 24;
  else if (ButtonChecked(dialog, k32Bits) && (DepthMask & kSfDepth32) != 0)
    choice.Resolution = 32;
  else
    choice.Resolution = 16;
  unsigned other = 0;
  RateEdit->GetValue(&other);
  choice.OtherRate = other;
  // The edit's value stands unless a fixed rate is checked; OtherRate keeps it in both cases.
  choice.Rate = other;
  for (int i = 0; i < kRateCount; ++i)
    if (ButtonChecked(dialog, kFirstRate + i))
      choice.Rate = static_cast<unsigned>(kRates[i]);
  g_choice = choice;
  Stored = true;
}

// EnableControls reads the state of the radio buttons, so the base class handles the change first.
void NewWaveGroupBox::SelectionChanged(int controlId) {
  TGroupBox::SelectionChanged(controlId);
  if (Owner->GetHandle() != nullptr)
    Owner->EnableControls();
}

bool RunNewWaveDialog(HWND parent, TSamplePattern& pattern, bool allow8Bits, bool allowChannels,
                      bool allowDepth, bool floatLabel, std::uint32_t depthMask) {
  // An asker replaces the whole exchange: the settings are not written here, and what it leaves in
  // pattern stands.
  if (Asker != nullptr)
    return Asker(parent, pattern, depthMask);
  TSamplePattern asked(pattern);
  TWindow* const owner = parent != nullptr ? GetWindowPtr(parent) : nullptr;
  NewWaveDialog dialog(owner, asked, allow8Bits, allowChannels, allowDepth, floatLabel, depthMask);
  if (dialog.Execute() != IDOK)
    return false;
  // The settings are written first, because GetNewWaveSamplePattern reads them and not the
  // dialog's copy. The copy is dropped, so changes made to it do not reach the caller.
  TWaveToggles& settings = WaveToggles();
  settings.NewChannels = g_choice.Channels;
  settings.NewResolution = g_choice.Resolution;
  settings.NewOtherRate = g_choice.OtherRate;
  settings.NewRate = g_choice.Rate;
  pattern = GetNewWaveSamplePattern();
  return true;
}

// The old asker is handed back so that the caller can restore it later.
TNewWaveAsker SetNewWaveAsker(TNewWaveAsker asker) {
  TNewWaveAsker const previous = Asker;
  Asker = asker;
  return previous;
}
