/*
 * Turns an option text into a WaveOptions record and sends reply texts to another program's
 * window. ParseWaveOptions lets ForEachWaveOption cut the text into keys and values, and
 * TakeOption, called for each pair, stores those it knows and can accept. The selection is checked
 * only after the whole text is read. SendTextToRequester and IsSendingToRequester share one
 * process-wide flag, which marks the time a send is waiting for its answer.
 */
#include "program/audio/document/WaveOptions.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// SendMessage can let in messages sent by other threads while it waits, so the receiver may send
// an option text back in the middle of a reply. ExecuteOpenOptions drops such a text while this is
// set.
bool g_sending = false;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Only the key is raised to upper case, so name must be given in capitals.
bool SameKey(char const* key, char const* name) {
  for (; *key != 0 && *name != 0; ++key, ++name)
    if (std::toupper(static_cast<unsigned char>(*key)) != *name)
      return false;
  return *key == 0 && *name == 0;
}

// Reads up to the first character that is no digit, which lets callers pass "3/4" and get 3. Text
// without a number gives 0, and values out of range stop at the 64-bit limits.
std::int64_t ReadInteger(char const* text) {
  long long const value = std::strtoll(text, nullptr, 10);
  return static_cast<std::int64_t>(value);
}

// Unparsable, infinite and NaN texts read as 0.
double ReadNumber(char const* text) {
  double const value = std::strtod(text, nullptr);
  return std::isfinite(value) ? value : 0.0;
}

void ReadSignature(char const* value, WaveOptions& record) {
  char const* const separator = std::strpbrk(value, "/\\:");
  if (separator == nullptr)
    return;
  std::int64_t const beats = ReadInteger(value);
  std::int64_t const unit = ReadInteger(separator + 1);
  // The two halves are judged apart: "20/4" gives 16 beats of unit 4, while "3/5" sets 3 beats and
  // leaves the unit as it was.
  record.BeatsPerMeasure = static_cast<std::int32_t>(beats < 1 ? 1 : beats > 16 ? 16 : beats);
  if (unit == 2 || unit == 4 || unit == 8 || unit == 16)
    record.BeatUnit = static_cast<std::int32_t>(unit);
}

// The text holds a start and a count, the record an inclusive range: "100,50" becomes 100 to 149.
// A count of 0 puts the end before the start, and ExecuteOpenOptions then shows no range.
void ReadZoom(char const* value, WaveOptions& record) {
  char const* const separator = std::strpbrk(value, ",;");
  if (separator == nullptr || std::strpbrk(separator + 1, ",;") != nullptr)
    return;
  std::int64_t const start = ReadInteger(value);
  std::int64_t const count = ReadInteger(separator + 1);
  record.ZoomStart = start;
  // A count that would run past the 64-bit range ends it there.
  if (count > 0 && start > std::numeric_limits<std::int64_t>::max() - count)
    record.ZoomEnd = std::numeric_limits<std::int64_t>::max();
  else
    record.ZoomEnd = start + count - 1;
}

// A key that comes twice keeps its last accepted value. A rejected value leaves the field
// unchanged.
void TakeOption(char const* key, char const* value, void* data) {
  WaveOptions& record = *static_cast<WaveOptions*>(data);
  if (SameKey(key, "SL")) {
    record.SelectionStart = ReadInteger(value);
  } else if (SameKey(key, "SR")) {
    record.SelectionEnd = ReadInteger(value);
  } else if (SameKey(key, "CRS")) {
    record.Cursor = ReadInteger(value);
  } else if (SameKey(key, "OFS")) {
    record.RulerOffset = ReadInteger(value);
  } else if (SameKey(key, "BPM")) {
    double const tempo = ReadNumber(value);
    // Unreadable text counts as 0 and so becomes 10, not "no tempo".
    record.Tempo = tempo < 10.0 ? 10.0 : tempo > 500.0 ? 500.0 : tempo;
  } else if (SameKey(key, "TCK")) {
    std::int64_t const ticks = ReadInteger(value);
    // The rulers keep ticks as 32-bit values.
    if (ticks >= std::numeric_limits<std::int32_t>::min() &&
        ticks <= std::numeric_limits<std::int32_t>::max())
      record.Ticks = static_cast<std::int32_t>(ticks);
  } else if (SameKey(key, "SGN")) {
    ReadSignature(value, record);
  } else if (SameKey(key, "SYNC")) {
    record.HasLink = true;
    record.Link = value;
  } else if (SameKey(key, "FRM")) {
    double const rate = ReadNumber(value);
    // Exact comparison works because the text "29.97" is read to the same double as the constant.
    if (rate == 24.0 || rate == 25.0 || rate == 29.97 || rate == 30.0 || rate == 75.0)
      record.FrameRate = rate;
  } else if (SameKey(key, "CH")) {
    std::int64_t const channel = ReadInteger(value);
    if (channel == 1 || (channel == 2 && record.Stereo))
      record.ChannelMask = static_cast<std::uint32_t>(channel);
  } else if (SameKey(key, "ZOOM")) {
    ReadZoom(value, record);
  }
  // Other keys are the application's, which has no use for them yet.
}

} // namespace

void ForEachWaveOption(char const* text, std::size_t length,
                       void (*option)(char const* key, char const* value, void* data), void* data) {
  if (text == nullptr)
    return;
  std::size_t position = 0;
  while (position < length) {
    std::size_t end = position;
    while (end < length && text[end] != '|')
      ++end;
    std::size_t first = position;
    std::size_t last = end;
    // Moved on before the checks below, since each continue relies on position already standing
    // behind this option.
    position = end + 1;
    while (first < last && IsBlank(text[first]))
      ++first;
    while (last > first && IsBlank(text[last - 1]))
      --last;
    // Only the outer blanks are gone: "SL =5" gives the key "SL " with its blank, which matches no
    // name.
    std::size_t equals = first;
    while (equals < last && text[equals] != '=')
      ++equals;
    if (equals == last)
      continue;
    std::size_t const keyLength = equals - first;
    std::size_t const valueLength = last - equals - 1;
    // Must precede the copies, as the buffers hold just the limits and a closing zero.
    if (keyLength > kWaveOptionKeyLimit || valueLength > kWaveOptionValueLimit)
      continue;
    char key[kWaveOptionKeyLimit + 1];
    char value[kWaveOptionValueLimit + 1];
    std::memcpy(key, text + first, keyLength);
    key[keyLength] = 0;
    std::memcpy(value, text + equals + 1, valueLength);
    value[valueLength] = 0;
    // A zero inside the bytes would end the texts early: not an option.
    if (std::strlen(key) != keyLength || std::strlen(value) != valueLength)
      continue;
    // Both buffers are refilled for the next option, so the callback must not keep the pointers.
    option(key, value, data);
  }
}

void ParseWaveOptions(char const* text, std::size_t length, WaveOptions& record) {
  ForEachWaveOption(text, length, &TakeOption, &record);
  // Start and end may come in either order, so they can be judged only here. The pair 0 and -1
  // stands because it asks for the selection to be cleared; it is also the default of a text
  // without SL and SR.
  bool const stands =
      record.SelectionStart >= 0 && (record.SelectionEnd >= record.SelectionStart ||
                                     (record.SelectionStart == 0 && record.SelectionEnd == -1));
  if (!stands) {
    record.SelectionStart = -1;
    record.SelectionEnd = -1;
  }
}

LRESULT SendTextToRequester(HWND window, char const* text) {
  g_sending = true;
  COPYDATASTRUCT data{};
  data.dwData = 0;
  // The closing zero is counted: "abc" sends 4 bytes.
  data.cbData = static_cast<DWORD>(std::strlen(text) + 1);
  data.lpData = const_cast<char*>(text);
  LRESULT const answer = ::SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  g_sending = false;
  return answer;
}

bool IsSendingToRequester() {
  return g_sending;
}
