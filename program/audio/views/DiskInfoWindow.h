// The disk-space window: an MDI child "Disk Space" that lists the local
// drives, each with a bar of its used space and a text of its free space. It
// is a document/view pair of its own; the document takes the drive figures
// once, when it is made, so reopening the window shows the same figures, and
// only one such window exists at a time.
#ifndef PROGRAM_AUDIO_VIEWS_DISKINFOWINDOW_H
#define PROGRAM_AUDIO_VIEWS_DISKINFOWINDOW_H

#include "foundation/files/TFile.h"
#include "framework/docview/TDocFactory.h"
#include "framework/docview/TDocument.h"
#include "framework/docview/TView.h"
#include "framework/window/TLayoutWindow.h"

#include <windows.h>

#include <cstdint>

class TWindow;

struct TDriveRecord {
  double Total;
  double Free;
  std::int32_t Index; // 0 for A: .. 25 for Z:
  std::int32_t Valid;
};

// How the scan asks about a drive; tests put floppies, network drives and
// empty CD drives in place of the machine's.
struct TDriveProbe {
  TFile::EDriveType (*Type)(TFileName const& root);
  double (*Space)(unsigned short const* root, double* total, bool* ok);
};
// Null puts the file layer's own back.
void SetDriveProbe(TDriveProbe const* probe);

class DiskInfoDoc : public TDocument {
public:
  DiskInfoDoc();
  ~DiskInfoDoc() override;

  static constexpr int kMaxDrives = 26;
  TDriveRecord Drives[kMaxDrives];
  std::int32_t DriveCount = 0;
  std::int32_t ScanCount = 0;

private:
  void ScanDrives();
};

class DiskWindow;

class DiskInfoView : public TLayoutWindow, public TView {
public:
  explicit DiskInfoView(DiskInfoDoc& document);
  ~DiskInfoView() override;

  void SetupWindow() override;
  void RemoveChild(TWindow* child) override;
  void EvSize(unsigned sizeType, TSize& size);

  // The width of the drive bar of every row.
  static constexpr int kBarWidth = 200;

  DiskWindow* First = nullptr;
  DiskWindow* Last = nullptr;
  int LetterWidth = 0;
  int SizeTextWidth = 0;
  int RowHeight = 0;
  int Gap = 0;
  int ContentHeight = 0;

private:
  int ContentWidth() const { return LetterWidth + SizeTextWidth + kBarWidth + 20; }
  bool InSize = false;

  DECLARE_RESPONSE_TABLE(DiskInfoView);
};

class DiskWindow : public TWindow {
public:
  DiskWindow(DiskInfoView& view, TDriveRecord const& drive);
  ~DiskWindow() override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  TDriveRecord const* Drive;
  DiskInfoView* View;
};

// The "DiskInfo" document type.
TDocFactory<DiskInfoDoc>& DiskInfoFactory();

// Shows the open disk-space window or opens one; the window's frame, or
// null when none could be made.
TWindow* OpenDiskInfoWindow(WINDOWPLACEMENT const* placement, bool activate);

#endif
