// Small hooks of the audio document: the file selector's empty complement
// and the placement delete of constructions in a reserved block.
#ifndef PROGRAM_AUDIO_DOCUMENT_DOCUMENTHOOKS_H
#define PROGRAM_AUDIO_DOCUMENT_DOCUMENTHOOKS_H

class TFileSelector;

// The audio document adds nothing to its save selector.
void IgnoreDocumentHook(TFileSelector& selector);

// Run when a construction placed in a reserved block throws: the block
// belongs to its reserver, so nothing is freed.
void PlacementDelete(void* object, void* block) noexcept;

// What the wave views do for a document; the views install them (the views
// live above the document), and each stays empty until they do.
class TWave;
class TView;
struct WaveOptions;
class ViewMemento;
struct TPackedMemento;
struct TWaveViewHooks {
  // Scrolls the focused window of the wave so that the position shows.
  void (*ScrollToPosition)(TWave& wave, long long position) = nullptr;
  // Zooms the main view of the wave's window to the range.
  void (*ShowRange)(TWave& wave, long long start, long long end) = nullptr;
  // A window for the wave at the placement (null: the default one), hidden
  // when asked; null when none was made.
  TView* (*CreateView)(TWave& wave, ViewMemento const* placement, bool hidden) = nullptr;
  // The sample at the left edge of the view when it is a wave window (0
  // otherwise): where a play of the modes that start on screen begins.
  long long (*LeftSample)(TView* view) = nullptr;
  // Moves the wave's cursor by pixels of the first window's main view
  // (negative: to the left).
  void (*ScrollByPixels)(TWave& wave, int pixels) = nullptr;
  // Scrolls the first window's main view to show the position (alignment
  // -1, 0 or 1).
  void (*ScrollToShow)(TWave& wave, long long position, int alignment) = nullptr;
  // The memento of a wave window from its packed form in a saved layout;
  // null for a null block.
  ViewMemento* (*UnpackViewMemento)(TPackedMemento const* packed) = nullptr;
  // The wave of the active wave window, which the processor dialogs apply
  // to; null when there is none.
  TWave* (*ActiveWave)() = nullptr;
  // A new memento of the view when it is a wave window laid out for the
  // other channel layout than the one asked (stereo or not); null when it
  // is not a wave window or its layout still fits.
  ViewMemento* (*MementoIfLayoutDiffers)(TView* view, bool stereo) = nullptr;
  // The time rulers' values of an option text (tempo, ticks, signature,
  // frame rate, and the offset for the first window's rulers); true when
  // the offset changed.
  bool (*ApplyRulerOptions)(TWave& wave, WaveOptions const& options) = nullptr;
  // A ruler command (a unit) to the time rulers of the wave's first window.
  void (*CommandRulers)(TWave& wave, int command) = nullptr;
};
TWaveViewHooks& WaveViewHooks();

// How a wave is saved (its TDocument::OnSave, mode being a save mode of the
// framework or of the wave): saving lies above the document and installs
// it; until it does, a save writes nothing and answers false.
class TFileFormat;
class TFileName;
class TFileWritingOptions;
struct TWaveSaveHooks {
  bool (*Save)(TWave& wave, TFileFormat const& format, TFileName const& name, int mode,
               bool* updateName, int index, TFileWritingOptions const* options,
               bool refuseReload) = nullptr;
};
TWaveSaveHooks& WaveSaveHooks();

#endif
