// A frame window inside an MDI client. It is created and destroyed through
// messages to the client, keeps the MDI frame's menu bar merged with its own
// menu descriptor while it is active, hands the activation on when it is
// hidden or disabled, and uses the system's MDI child procedure.
#ifndef FRAMEWORK_MDI_TMDICHILD_H
#define FRAMEWORK_MDI_TMDICHILD_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/window/TFrameWindow.h"

#include <windows.h>

class TMDIClient;

class UVELLE_API TMDIChild : public virtual TFrameWindow {
public:
  TMDIChild(TMDIClient& parent, char const* title = nullptr, TWindow* clientWnd = nullptr,
            bool shrinkToClient = false, TModule* module = nullptr);
  explicit TMDIChild(HWND handle, TModule* module = nullptr);
  ~TMDIChild() override;

  // What its tab in the frame's tab strip shows: the title, and the file
  // names of its tip. A plain child shows its caption and no files.
  virtual void GetTitleAndFileName(TString<char>* title, TString<char>* fileNames) const;

  void PerformCreate(INT_PTR menuOrId) override;
  void Destroy(int retVal = 0) override;
  bool PreProcessMsg(MSG& msg) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Answers whether the window was visible before.
  bool ShowWindow(int cmdShow) override;
  // Answers the system's answer: true when the window was disabled before.
  bool EnableWindow(bool enable) override;

  void EvMDIActivate(HWND activated, HWND deactivated);
  bool EvNCActivate(bool active);

protected:
  TMDIChild() = default;
  void InitMDIChild(TMDIClient& parent, char const* title, TWindow* clientWnd, bool shrinkToClient,
                    TModule* module);
  bool IsActiveChild();

  DECLARE_RESPONSE_TABLE(TMDIChild);
};

#endif
