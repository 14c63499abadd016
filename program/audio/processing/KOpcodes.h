// The base of the parameter objects that a processing element and its host
// exchange: a plain record of functions that forward to the object's virtual
// operations, so that outside code of the same bitness calls them without
// knowing the class, and a per-channel selection with several modes telling
// which channels an opcode applies to. The record is never stored.
#ifndef PROGRAM_AUDIO_PROCESSING_KOPCODES_H
#define PROGRAM_AUDIO_PROCESSING_KOPCODES_H

#include <cstddef>
#include <cstdint>

class KOpcodes;

// Each function forwards to the virtual operation of its name. Only two have
// a meaning the element relies on: Transfer brackets every reading or writing
// of the object, ChannelPredicate answers for the predicate modes; the others
// mean what the host and the derived object agree on. The record keeps the
// host's order, in which operation 7 comes before operation 6.
struct KOpcodesRecord {
  std::int32_t (*Transfer)(KOpcodesRecord*, std::int32_t);
  std::int64_t (*Operation2)(KOpcodesRecord*, std::int32_t);
  std::int32_t (*Operation3)(KOpcodesRecord*, std::int32_t);
  std::int32_t (*Operation4)(KOpcodesRecord*, std::int32_t);
  std::int32_t (*ChannelPredicate)(KOpcodesRecord*, std::int32_t);
  std::int32_t (*Operation7)(KOpcodesRecord*, std::int32_t);
  std::int32_t (*Operation6)(KOpcodesRecord*, std::int32_t);
  std::int32_t (*Operation8)(KOpcodesRecord*, std::int32_t, std::int32_t);
  float (*Operation9)(KOpcodesRecord*, std::int32_t);
  void (*Operation10)(KOpcodesRecord*, std::int32_t, std::int32_t);
  void (*Operation11)(KOpcodesRecord*, std::int32_t, std::int32_t, std::int32_t);
  void (*Operation12)(KOpcodesRecord*, std::int32_t, std::int32_t, std::int32_t);
  std::int32_t (*Operation13)(KOpcodesRecord*, std::int32_t, std::int32_t, std::int32_t);
  std::int32_t (*IsSelected)(KOpcodesRecord*, std::int32_t);
  std::int32_t (*IsNotSelected)(KOpcodesRecord*, std::int32_t);
  void (*SetMode)(KOpcodesRecord*, std::int32_t);
  std::int32_t (*GetMode)(KOpcodesRecord*);
  KOpcodes* Object;
  std::int32_t ChannelCount;
  std::int32_t SelectedCount;
  std::int32_t Zero;
  std::int32_t Info1;
  std::int32_t Info2;
  char Name[40];
};

#if defined(__i386__)
static_assert(offsetof(KOpcodesRecord, IsSelected) == 52, "the record's offsets are fixed");
static_assert(offsetof(KOpcodesRecord, Object) == 68, "the record's offsets are fixed");
static_assert(offsetof(KOpcodesRecord, Info1) == 84, "the record's offsets are fixed");
static_assert(offsetof(KOpcodesRecord, Name) == 92, "the record's offsets are fixed");
static_assert(sizeof(KOpcodesRecord) == 132, "the record is 132 bytes");
#endif

class KOpcodes {
public:
  // Selection modes besides a channel index (0 or more).
  enum : std::int32_t {
    kEveryChannel = -4,
    kFlagged = -1,
    kFrozen = -5,
    kPredicateTrue = -2,
    kPredicateFalse = -3,
  };

  explicit KOpcodes(int channels);
  KOpcodes(KOpcodes const& other);
  KOpcodes& operator=(KOpcodes const&) = delete;
  virtual ~KOpcodes();

  // Called by the element with a value before and with -1 after reading or
  // writing the object.
  virtual std::int32_t Operation1(std::int32_t value) = 0;
  virtual std::int64_t Operation2(std::int32_t value) = 0;
  virtual std::int32_t Operation3(std::int32_t value);
  virtual std::int32_t Operation4(std::int32_t value) = 0;
  // The channel predicate of modes -2 and -3.
  virtual std::int32_t Operation5(std::int32_t channel) = 0;
  virtual std::int32_t Operation6(std::int32_t value) = 0;
  virtual std::int32_t Operation7(std::int32_t value) = 0;
  virtual std::int32_t Operation8(std::int32_t a, std::int32_t b) = 0;
  virtual float Operation9(std::int32_t value);
  virtual void Operation10(std::int32_t a, std::int32_t b);
  virtual void Operation11(std::int32_t a, std::int32_t b, std::int32_t c);
  virtual void Operation12(std::int32_t a, std::int32_t b, std::int32_t c);
  virtual std::int32_t Operation13(std::int32_t a, std::int32_t b, std::int32_t c);

  bool Select(int index);
  bool Deselect(int index);
  bool IsSelected(int index);
  bool IsNotSelected(int index);
  void SetMode(std::int32_t mode) { m_mode = mode; }
  std::int32_t GetMode() const { return m_mode; }
  // At most 32 characters of the name are kept.
  void SetInfo(std::int32_t a, std::int32_t b, char const* name);
  int GetSelectedCount() const { return m_selected; }
  int GetChannelCount() const { return m_channels; }

  KOpcodesRecord Record;

private:
  void FillRecord();

  int m_channels;
  std::int32_t m_mode;
  int m_selected;
  std::int32_t* m_flags;
};

#endif
