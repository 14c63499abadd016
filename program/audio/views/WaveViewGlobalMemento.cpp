#include "program/audio/views/WaveViewGlobalMemento.h"

#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"

WaveViewGlobalMemento::WaveViewGlobalMemento()
    : MDIChildMemento(static_cast<TWindow const*>(nullptr)) {
  BuildDefaultDisplayBlock(Display);
}

WaveViewGlobalMemento::WaveViewGlobalMemento(WaveViewGlobalMemento const* other)
    : WaveViewGlobalMemento() {
  if (other != nullptr)
    *this = *other;
}

WaveViewGlobalMemento::WaveViewGlobalMemento(DoubleView& view)
    : MDIChildMemento(view.GetParentO()) {
  Display = view.GetMemento().Display;
  OverviewHeight = view.GetMemento().OverviewHeight;
  IsDefault = 0;
  WaveView* const main = view.GetMainView();
  WaveView* const overview = view.GetOverview() != nullptr ? view.GetOverview() : main;
  if (main == nullptr)
    return;
  WaveView* const views[2] = {main, overview};
  for (int i = 0; i < 2; ++i) {
    Left[i] = static_cast<std::int32_t>(views[i]->GetLeftSample());
    Zoom[i] = views[i]->TimeZoom.Code;
    LevelZoom[i] = views[i]->LevelZoom.Code;
    RulerOrigin[i] = view.GetMemento().RulerOrigin[i];
  }
  Vertical[0] = static_cast<std::int32_t>(main->GetLevelScrollPosition());
  Vertical[1] = 1;
  Display.OverviewOpen = view.GetOverview() != nullptr ? 1 : 0;
}

WaveViewGlobalMemento::~WaveViewGlobalMemento() = default;

void WaveViewGlobalMemento::SetNormalRect(RECT const& rect) {
  WINDOWPLACEMENT placement{};
  placement.length = 0;
  placement.rcNormalPosition = rect;
  static_cast<MDIChildMemento&>(*this) = MDIChildMemento(placement);
}
