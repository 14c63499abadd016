// Drag and drop of a wave region: where a dragged selection would land
// (ClassifyDropTarget), the drop marker in the target pane, the cursor on
// the way and the drop itself; beyond the program's windows the drag goes
// on as an OLE drag offering the region's description as text.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEREGIONDRAG_H
#define PROGRAM_AUDIO_VIEWS_WAVEREGIONDRAG_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"

#include <windows.h>

#include <ole2.h>

#include <cstdint>

class TWave;
class WavePane;

// Drop codes.
enum EWaveDropCode : int {
  kDropNowhere = 0,
  kDropOutside = 1,
  kDropDesktop = 2,
  kDropOwnSelection = 5,
  kDropMono = 6,
  kDropLeft = 7,
  kDropRight = 8,
  kDropBoth = 9,
  kDropDeleteButton = 10,
  kDropSilenceButton = 11,
  kDropCopyButton = 12,
  kDropCutButton = 13,
  kDropPlayButton = 14,
  kDropCrossfadeMono = 16,
  kDropCrossfadeLeft = 17,
  kDropCrossfadeRight = 18,
  kDropCrossfadeBoth = 19,
  kDropActivationRegion = 21,
  kDropTargetBase = 1000,
};

// What a drop target of the window library receives of a dropped region.
struct TWaveRegionDropData {
  TWave* Wave;
  std::uint32_t Channels;
  std::int64_t Start;
  std::int64_t End;
};
// The kind of dropable item a dragged region is.
constexpr int kRegionItemType = 2;

// The code for the mouse's place; target receives the pane under it.
int ClassifyDropTarget(TWave& source, int sourceChannel, std::uint32_t sourceMask,
                       WavePane** target);
// Draws the marker line (drawing it again with the same values erases it);
// a frame that is not negative becomes the status position.
void DrawDropMarker(WavePane* pane, std::int64_t frame, int x, int count);
// Erases the recorded marker and forgets it.
void EraseDropMarker();
// The cursor while the pane's region is dragged, and the marker following
// the mouse.
void UpdateDragCursor(WavePane& pane);
// The release of a dragged region.
void DropDraggedRegion(WavePane& pane, TPoint const& point, unsigned modKeys);

// Runs an OLE drag of the text; true when the left button is still down
// afterwards (the mouse came back into the program).
bool StartOleDrag(TString<char> const& text);
// What ClassifyDropTarget runs for it; the tests may replace it.
extern bool (*OleDragRunner)(TString<char> const& text);

// The system's interfaces end with a non-virtual destructor by design:
// these objects go only through Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class TOleDataObject : public IDataObject {
public:
  explicit TOleDataObject(char const* text);
  TOleDataObject(TOleDataObject const&) = delete;
  TOleDataObject& operator=(TOleDataObject const&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                    DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

private:
  virtual ~TOleDataObject();
  LONG References = 1;
  char* Text = nullptr;
  std::size_t Length = 0;
};

class TOleDropSource : public IDropSource {
public:
  TOleDropSource() = default;
  TOleDropSource(TOleDropSource const&) = delete;
  TOleDropSource& operator=(TOleDropSource const&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override;
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
  virtual ~TOleDropSource() = default;
  LONG References = 1;
};
#pragma GCC diagnostic pop

#endif
