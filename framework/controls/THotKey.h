// Two thin wrappers of common controls that refuse to exist without the
// common-control library (TXCommCtrl): TAnimateCtrl plays the clips of the
// system animation control, THotKey edits a key combination in the system
// hot-key control and moves it through dialog transfer as one 16-bit value
// (virtual key in the low byte, the control's modifier flags in the high).
#ifndef FRAMEWORK_CONTROLS_THOTKEY_H
#define FRAMEWORK_CONTROLS_THOTKEY_H

#include "framework/controls/TControl.h"

#include <cstdint>

class UVELLE_API TAnimateCtrl : public TControl {
public:
  TAnimateCtrl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TAnimateCtrl(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~TAnimateCtrl() override;

  char const* GetClassName() override;

  // A clip by file name or resource id (MAKEINTRESOURCE).
  bool Open(char const* name);
  bool Play(std::uint16_t from, std::uint16_t to, unsigned repeat);
  bool Seek(std::uint16_t frame) { return Play(frame, frame, 0); }
  void Stop();
};

class UVELLE_API THotKey : public TControl {
public:
  THotKey(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  THotKey(TWindow* parent, int resourceId, TModule* module = nullptr);

  char const* GetClassName() override;
  // Moves the 16-bit value; answers 2 in every direction.
  unsigned Transfer(void* buffer, TTransferDirection direction) override;

  std::uint16_t GetHotKey();
  void SetHotKey(std::uint16_t value);
  void SetHotKey(std::uint8_t virtualKey, std::uint8_t modifiers);
  void SetRules(std::uint16_t invalid, std::uint16_t defaultModifiers);
};

#endif
