// The synchronisation page stands apart from the other pages: the
// framework's time edit units and the audio views' time units share names.
#include "program/shell/app/PreferencePages.h"

#include "foundation/time/TMusicTiming.h"
#include "framework/controls/TComboBoxEx.h"
#include "framework/valueedit/TTimeEditUnits.h"
#include "framework/valueedit/TValueEditors.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/format/TAudioObject.h"
#include "program/shell/LocalizedTexts.h"

#include <mmsystem.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

TSyncPage::TSyncPage() : PreferencePage(kSyncPageDialog), Metrics(new TTimeMetrics) {
  // The page shows the active audio object's own values; without one it shows the global pair.
  // Store chooses between the same two places.
  TAudioObject const* const active = GetActiveAudioObject();
  long const offset = active ? active->TimeCodeOffset.load(std::memory_order_relaxed)
                             : TAudioObject::GlobalTimeCodeOffset;
  long const correction = active ? active->TimeCodeCorrection.load(std::memory_order_relaxed)
                                 : TAudioObject::GlobalTimeCodeCorrection;
  // One "sample" of the time edit is one time-code frame.
  int const rate = static_cast<int>(std::lround(TimeScaleFrameRate()));
  Metrics->SetSampleRate(rate);
  Metrics->SetFrameRate(rate);
  // Stays null until SetupWindow creates the combo; Store tests it for that reason.
  Devices = nullptr;
  TTimeEditControl::TAttr attr;
  attr.Id = kSyncOffset;
  attr.Metrics = Metrics;
  attr.Unit = kTimeUnitTimecode;
  // The edit holds the size and the two check boxes hold the sign: an offset of -250 shows as 250
  // with the negative box checked, and Store turns it back into -250.
  attr.Value = static_cast<double>(std::labs(offset));
  Offset = TTimeEditControl::New(this, attr);
  Offset->AllowHistory("Offset", 5, false);
  CreateCheckBox(kSyncPositive, offset >= 0);
  CreateCheckBox(kSyncNegative, offset < 0);
  Correction = TRealNumberEditControl::New(this, kSyncCorrection, nullptr,
                                           static_cast<double>(correction), -5000, 5000, 0);
  Correction->AllowHistory("corr", 10, false);
  CreateStaticText(kSyncDocument);
}

TSyncPage::~TSyncPage() {
  delete Metrics;
}

void TSyncPage::SetupWindow() {
  PreferencePage::SetupWindow();
  // The kit's combo is made where the template keeps its place: a template
  // naming the kit's class would fail to load while the kit is not there.
  RECT place{0, 0, 200, 120};
  // MapWindowPoints takes the rectangle as two points and turns screen into client coordinates.
  // Without the placeholder control the default rectangle above is used.
  if (HWND const frame = ::GetDlgItem(GetHandle(), kSyncDevicePlace)) {
    ::GetWindowRect(frame, &place);
    ::MapWindowPoints(HWND_DESKTOP, GetHandle(), reinterpret_cast<POINT*>(&place), 2);
  }
  Devices = TComboEditBox::New(this, kSyncDevice, place.left, place.top, place.right - place.left,
                               place.bottom - place.top);
  Devices->Create();
  Devices->StartItemInit();
  UINT const count = midiInGetNumDevs();
  // Starts at -1, which as an unsigned number is MIDI_MAPPER. With two devices the entries carry
  // the values -1, 0 and 1.
  for (int device = -1; device < static_cast<int>(count); ++device) {
    MIDIINCAPSA caps{};
    char name[MAXPNAMELEN] = "";
    if (midiInGetDevCapsA(static_cast<UINT_PTR>(static_cast<UINT>(device)), &caps, sizeof caps) ==
        MMSYSERR_NOERROR) {
      std::snprintf(name, sizeof name, "%s", caps.szPname);
    }
    // Added even if the query failed, with an empty name, so that each device number keeps an
    // entry.
    Devices->Add(name, device);
  }
  Devices->EndItemInit();
  Devices->SelectItem(SyncSettings().InputDevice());
  TAudioObject const* const active = GetActiveAudioObject();
  SetText(kSyncDocument,
          active ? active->GetInfoText(0, 0) : TString<char>(ProgramText(kTextNoActiveDocument)));
}

void TSyncPage::Store() {
  long device = -1;
  // Without a combo or a selection the stored device is left as it was.
  if (Devices && Devices->GetSelectedItem(&device) >= 0) {
    SyncSettings().InputDevice() = static_cast<int>(device);
  }
  double frames = 0;
  Offset->GetValue(&frames, false);
  long offset = std::lround(frames);
  if (IsChecked(kSyncNegative)) {
    offset = -offset;
  }
  double correction = 0;
  Correction->GetValue(&correction, false);
  // The active object is asked for again here. Relaxed stores keep each value whole but do not tie
  // the two together: a reader on another thread may see the new offset with the old correction.
  if (TAudioObject* const active = GetActiveAudioObject()) {
    active->TimeCodeOffset.store(static_cast<std::int32_t>(offset), std::memory_order_relaxed);
    active->TimeCodeCorrection.store(static_cast<std::int32_t>(std::lround(correction)),
                                     std::memory_order_relaxed);
  } else {
    TAudioObject::GlobalTimeCodeOffset = static_cast<std::int32_t>(offset);
    TAudioObject::GlobalTimeCodeCorrection = static_cast<std::int32_t>(std::lround(correction));
  }
}
