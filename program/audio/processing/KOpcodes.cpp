/*
 * Fills a record of plain functions that lead back into an object's virtual operations, and keeps
 * one selection flag per channel. A call through the record takes its Object pointer, finds the
 * instance and dispatches from there, so Object has to point at the instance that holds the
 * record. Selection queries depend on the current mode: some modes read the flags, others ask the
 * derived object's predicate or compare the index with the mode itself. Changes to the flags also
 * refresh the selected count in the record.
 */
#include "program/audio/processing/KOpcodes.h"

#include <algorithm>
#include <cstring>

namespace {

KOpcodes& Of(KOpcodesRecord* record) {
  return *record->Object;
}

} // namespace

KOpcodes::KOpcodes(int channels)
    : Record(), m_channels(channels < 0 ? 0 : channels), m_mode(kEveryChannel), m_selected(0),
      m_flags(new std::int32_t[static_cast<std::size_t>(m_channels) + 1]()) {
  FillRecord();
  Record.ChannelCount = m_channels;
}

KOpcodes::KOpcodes(KOpcodes const& other)
    : Record(other.Record), m_channels(other.m_channels), m_mode(kEveryChannel), m_selected(0),
      m_flags(new std::int32_t[static_cast<std::size_t>(m_channels) + 1]()) {
  std::copy(other.m_flags, other.m_flags + m_channels, m_flags);
  // The copied record still points at the source object; without this line, calls through the
  // copy's record would run on the source.
  Record.Object = this;
}

KOpcodes::~KOpcodes() {
  delete[] m_flags;
}

// The lambdas capture nothing, so they convert to plain function pointers. No virtual operation
// runs here; dispatch happens at each later call and then reaches the derived override.
void KOpcodes::FillRecord() {
  Record.Transfer = [](KOpcodesRecord* r, std::int32_t a) { return Of(r).Operation1(a); };
  Record.Operation2 = [](KOpcodesRecord* r, std::int32_t a) { return Of(r).Operation2(a); };
  Record.Operation3 = [](KOpcodesRecord* r, std::int32_t a) { return Of(r).Operation3(a); };
  Record.Operation4 = [](KOpcodesRecord* r, std::int32_t a) { return Of(r).Operation4(a); };
  Record.ChannelPredicate = [](KOpcodesRecord* r, std::int32_t a) { return Of(r).Operation5(a); };
  Record.Operation7 = [](KOpcodesRecord* r, std::int32_t a) { return Of(r).Operation7(a); };
  Record.Operation6 = [](KOpcodesRecord* r, std::int32_t a) { return Of(r).Operation6(a); };
  Record.Operation8 = [](KOpcodesRecord* r, std::int32_t a, std::int32_t b) {
    return Of(r).Operation8(a, b);
  };
  Record.Operation9 = [](KOpcodesRecord* r, std::int32_t a) { return Of(r).Operation9(a); };
  Record.Operation10 = [](KOpcodesRecord* r, std::int32_t a, std::int32_t b) {
    Of(r).Operation10(a, b);
  };
  Record.Operation11 = [](KOpcodesRecord* r, std::int32_t a, std::int32_t b, std::int32_t c) {
    Of(r).Operation11(a, b, c);
  };
  Record.Operation12 = [](KOpcodesRecord* r, std::int32_t a, std::int32_t b, std::int32_t c) {
    Of(r).Operation12(a, b, c);
  };
  Record.Operation13 = [](KOpcodesRecord* r, std::int32_t a, std::int32_t b, std::int32_t c) {
    return Of(r).Operation13(a, b, c);
  };
  Record.IsSelected = [](KOpcodesRecord* r, std::int32_t i) {
    return static_cast<std::int32_t>(Of(r).IsSelected(i));
  };
  Record.IsNotSelected = [](KOpcodesRecord* r, std::int32_t i) {
    return static_cast<std::int32_t>(Of(r).IsNotSelected(i));
  };
  Record.SetMode = [](KOpcodesRecord* r, std::int32_t mode) { Of(r).SetMode(mode); };
  Record.GetMode = [](KOpcodesRecord* r) { return Of(r).GetMode(); };
  Record.Object = this;
}

std::int32_t KOpcodes::Operation3(std::int32_t) {
  return 1;
}

float KOpcodes::Operation9(std::int32_t) {
  return 0.0f;
}

void KOpcodes::Operation10(std::int32_t, std::int32_t) {}

void KOpcodes::Operation11(std::int32_t, std::int32_t, std::int32_t) {}

void KOpcodes::Operation12(std::int32_t, std::int32_t, std::int32_t) {}

std::int32_t KOpcodes::Operation13(std::int32_t, std::int32_t, std::int32_t) {
  return -1;
}

bool KOpcodes::Select(int index) {
  if (index < 0 || index >= m_channels) {
    return false;
  }
  // Only a change from 0 to 1 is counted, so selecting a channel twice counts once. In frozen mode
  // the flags stay as they are, yet a valid index still returns true.
  if (m_mode != kFrozen && m_flags[index] == 0) {
    m_flags[index] = 1;
    ++m_selected;
  }
  Record.SelectedCount = m_selected;
  return true;
}

bool KOpcodes::Deselect(int index) {
  if (index < 0 || index >= m_channels) {
    return false;
  }
  if (m_mode != kFrozen && m_flags[index] != 0) {
    m_flags[index] = 0;
    m_selected = std::max(0, m_selected - 1);
  }
  Record.SelectedCount = m_selected;
  return true;
}

bool KOpcodes::IsSelected(int index) {
  if (index < 0 || index >= m_channels) {
    return false;
  }
  switch (m_mode) {
  case kEveryChannel:
    return true;
  case kFlagged:
  case kFrozen:
    return m_flags[index] != 0;
  case kPredicateTrue:
    return Operation5(index) != 0;
  case kPredicateFalse:
    return Operation5(index) == 0;
  default:
    // A mode of 0 or more names the one selected channel: mode 1 selects index 1 and no other.
    // Unlisted negative modes select nothing.
    return m_mode >= 0 && index == m_mode;
  }
}

// Gives the complement only in the two flag modes. Elsewhere it answers as IsSelected does, so an
// index out of range gives false from both.
bool KOpcodes::IsNotSelected(int index) {
  if (index >= 0 && index < m_channels && (m_mode == kFlagged || m_mode == kFrozen)) {
    return m_flags[index] == 0;
  }
  return IsSelected(index);
}

void KOpcodes::SetInfo(std::int32_t a, std::int32_t b, char const* name) {
  Record.Info1 = a;
  Record.Info2 = b;
  std::memset(Record.Name, 0, sizeof Record.Name);
  if (name != nullptr) {
    // Name has 40 bytes, all cleared first, so a 50-character name keeps 32 characters and still
    // ends in zeros.
    std::size_t const length = std::min<std::size_t>(std::strlen(name), 32);
    std::memcpy(Record.Name, name, length);
  }
}
