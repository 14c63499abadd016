/*
 * Tests the parameter object, the audio buffers and the processing element, mostly through the
 * records of function pointers that outside callers use. An element is opened with a format, takes
 * buffers through its record, and reports meters, state and parameters through numbered dispatch
 * calls. The host functions get no pointer to the test, so they log into a shared global that each
 * element test sets first and clears last. The order matters: opening comes before processing, and
 * the logged host codes show what each step sends.
 */
#include "program/audio/processing/KAudioBuffers.h"
#include "program/audio/processing/KAudioElement.h"
#include "program/audio/processing/KOpcodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A parameter object whose predicate selects the even channels.
class TestOpcodes : public KOpcodes {
public:
  explicit TestOpcodes(int channels) : KOpcodes(channels) {}
  // Logs each call and gives -1 an answer of its own, so the element test can tell which call's
  // result is passed back.
  std::int32_t Operation1(std::int32_t value) override {
    Calls.push_back(value);
    return value == -1 ? 77 : 0;
  }
  // The factor of 2 to the power 32 puts the value in the upper half, so a result cut to 32 bits
  // anywhere on its way would come out as 0.
  std::int64_t Operation2(std::int32_t value) override { return value * 0x100000000LL; }
  std::int32_t Operation4(std::int32_t) override { return 4; }
  // The predicate: channel 0 gives 1 and channel 1 gives 0.
  std::int32_t Operation5(std::int32_t channel) override { return channel % 2 == 0; }
  std::int32_t Operation6(std::int32_t) override { return 6; }
  std::int32_t Operation7(std::int32_t) override { return 7; }
  std::int32_t Operation8(std::int32_t a, std::int32_t b) override { return a * b; }
  std::vector<std::int32_t> Calls;
};

TEST(KOpcodes, SelectionModesAndTheRecord) {
  TestOpcodes o(2);
  // With two channels only 0 and 1 exist; others are refused and leave the count alone.
  EXPECT_FALSE(o.Select(3));
  EXPECT_FALSE(o.Select(-1));
  EXPECT_EQ(0, o.GetSelectedCount());
  EXPECT_EQ(-4, o.GetMode());
  EXPECT_TRUE(o.IsSelected(1)) << "every channel at first";
  EXPECT_FALSE(o.IsSelected(2));

  o.SetMode(KOpcodes::kFrozen);
  // Select still reports success in this mode, so its result doesn't tell whether a flag was set.
  EXPECT_TRUE(o.Select(0));
  EXPECT_EQ(0, o.GetSelectedCount()) << "frozen flags do not change";
  EXPECT_FALSE(o.IsSelected(0));

  o.SetMode(KOpcodes::kFlagged);
  EXPECT_TRUE(o.Deselect(1));
  EXPECT_EQ(0, o.GetSelectedCount()) << "an unflagged channel keeps the count";
  // Selecting the same channel twice counts once, so the count stays equal to the number of flags.
  EXPECT_TRUE(o.Select(1));
  EXPECT_TRUE(o.Select(1));
  EXPECT_EQ(1, o.GetSelectedCount());
  EXPECT_EQ(1, o.Record.SelectedCount);
  EXPECT_TRUE(o.IsSelected(1));
  EXPECT_TRUE(o.IsNotSelected(0));
  EXPECT_FALSE(o.IsNotSelected(1));

  // A mode of 0 or more names a single channel. Both questions then answer true for that channel
  // alone, so here one is not the opposite of the other.
  o.SetMode(1);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(c == 1, o.IsSelected(c));
    EXPECT_EQ(c == 1, o.IsNotSelected(c));
  }
  o.SetMode(KOpcodes::kPredicateTrue);
  EXPECT_TRUE(o.Record.IsSelected(&o.Record, 0));
  EXPECT_FALSE(o.Record.IsSelected(&o.Record, 1));
  // This mode turns the predicate round: channel 1, for which Operation5 gives 0, is now selected.
  o.Record.SetMode(&o.Record, KOpcodes::kPredicateFalse);
  EXPECT_EQ(KOpcodes::kPredicateFalse, o.Record.GetMode(&o.Record));
  EXPECT_TRUE(o.IsSelected(1));

  EXPECT_EQ(0x300000000LL, o.Record.Operation2(&o.Record, 3));
  EXPECT_EQ(7, o.Record.Operation7(&o.Record, 0));
  EXPECT_EQ(6, o.Record.Operation6(&o.Record, 0));
  EXPECT_EQ(12, o.Record.Operation8(&o.Record, 3, 4));
  // The test class doesn't override operations 3, 9 and 13, so these are the base class's answers.
  EXPECT_EQ(1, o.Record.Operation3(&o.Record, 0));
  EXPECT_EQ(0.0f, o.Record.Operation9(&o.Record, 0));
  EXPECT_EQ(-1, o.Record.Operation13(&o.Record, 0, 0, 0));

  // The name is cut to 32 characters, and the zero at index 39 shows that the rest of the field is
  // cleared.
  o.SetInfo(5, 6, "a name of more than thirty-two characters in all");
  EXPECT_EQ(32u, std::strlen(o.Record.Name));
  EXPECT_EQ(0, o.Record.Name[39]);
  EXPECT_EQ(5, o.Record.Info1);

  // A copy's record must point to the copy, or calls through it would act on the source. The mode
  // and count start afresh while the flags and the name are carried over.
  TestOpcodes copy(o);
  EXPECT_EQ(&copy, copy.Record.Object);
  EXPECT_EQ(KOpcodes::kEveryChannel, copy.GetMode());
  EXPECT_EQ(0, copy.GetSelectedCount());
  copy.SetMode(KOpcodes::kFlagged);
  EXPECT_TRUE(copy.IsSelected(1)) << "the flags are copied";
  EXPECT_EQ(std::string(o.Record.Name), copy.Record.Name);
}

TEST(KAudioBuffers, OwnedResizedAttachedAndChecked) {
  KAudioBuffers b;
  ASSERT_TRUE(b.Create(9, 256, 2, false));
  // Without separate outputs only the inputs are owned, and the output pointers are the input
  // pointers.
  EXPECT_EQ(KAudioBuffers::kOwnsInputs, b.Ownership);
  EXPECT_EQ(b.GetInputs(), b.GetOutputs()) << "owned and in place";
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < 256; ++i) {
      // No sample is zero, so the zeros expected after growing can't be left-over data; sample 127
      // of channel 1 is 1000 + 127 + 1 = 1128.
      b.Inputs[c][i] = static_cast<float>(c * 1000 + i + 1);
    }
  }
  ASSERT_TRUE(b.Resize(128, 1));
  EXPECT_EQ(2, b.InputChannels) << "the counts stay";
  EXPECT_EQ(128, b.GetCapacity());
  EXPECT_EQ(1128.0f, b.Inputs[1][127]) << "two channels are still allocated";
  // Growing keeps the first 128 frames and clears the rest, although the same buffers held samples
  // there before.
  ASSERT_TRUE(b.Resize(256, 2));
  EXPECT_EQ(128.0f, b.Inputs[0][127]);
  EXPECT_EQ(0.0f, b.Inputs[0][128]);
  EXPECT_EQ(0.0f, b.Inputs[1][255]);
  EXPECT_TRUE(b.SetFrameCount(100));
  EXPECT_EQ(100, b.InputFrames);
  // One frame more than the capacity of 256 is refused.
  EXPECT_FALSE(b.SetFrameCount(257));
  EXPECT_EQ(9, b.Tag);

  // Stands for a processor that has exchanged the pointers. CheckPointers reports it and restores
  // the order, so the second check finds nothing.
  std::swap(b.Inputs[0], b.Inputs[1]);
  EXPECT_EQ(KAudioBuffers::kInputPointerChanged, b.CheckPointers());
  EXPECT_EQ(128.0f, b.Inputs[0][127]) << "put back";
  EXPECT_EQ(0u, b.CheckPointers());

  KAudioBuffers both;
  ASSERT_TRUE(both.Create(1, 16, 2, true));
  EXPECT_NE(both.GetInputs(), both.GetOutputs());
  // With separate outputs the frame count applies to the output side only; the inputs keep their
  // 16 frames.
  EXPECT_TRUE(both.SetFrameCount(8));
  EXPECT_EQ(8, both.OutputFrames);
  EXPECT_EQ(16, both.InputFrames);
  float* const saved = both.Outputs[1];
  both.Outputs[1] = both.Outputs[0];
  EXPECT_EQ(KAudioBuffers::kOutputPointerChanged, both.CheckPointers());
  EXPECT_EQ(saved, both.Outputs[1]);
  KAudioBuffers shaped;
  ASSERT_TRUE(shaped.CopyShape(both));
  EXPECT_EQ(KAudioBuffers::kOwnsBoth, shaped.Ownership);
  // The shape of owned buffers is copied into new memory, never shared.
  EXPECT_NE(both.Inputs[0], shaped.Inputs[0]);
  EXPECT_EQ(8, shaped.OutputFrames);

  float left[4] = {};
  float right[4] = {};
  float* channels[2] = {left, right};
  KAudioBuffers caller;
  caller.Attach(channels, nullptr, 4, 2, 3);
  EXPECT_FALSE(caller.SetFrameCount(2)) << "caller memory";
  EXPECT_FALSE(caller.Resize(8, 2));
  EXPECT_EQ(nullptr, caller.GetOutputs());
  KAudioBuffers separate;
  separate.AttachSeparate(channels, 4, 2, channels, 3, 2, 0);
  // The capacity is the smaller of the two sides, here 4 and 3.
  EXPECT_EQ(3, separate.GetCapacity());
  // The swap is made in the caller's own array, and the check repairs that same array.
  std::swap(channels[0], channels[1]);
  EXPECT_EQ(KAudioBuffers::kInputPointerChanged, separate.CheckPointers());
  EXPECT_EQ(left, channels[0]);
  KAudioBuffers view;
  ASSERT_TRUE(view.CopyShape(separate));
  // For attached buffers the copy takes over the caller's pointers and allocates nothing, so that
  // memory must outlive it.
  EXPECT_EQ(channels, view.Inputs);
  EXPECT_EQ(3, view.GetCapacity());
}

// --- The element ---------------------------------------------------------------------

struct TestHost {
  std::vector<std::int32_t> Codes;
  std::vector<std::int32_t> Callbacks;
};

// The host's dispatch function has no user argument, so it finds the test's log here.
TestHost* gHost = nullptr;

std::int32_t HostDispatch(KHostRecord*, std::int32_t code, void*, std::int32_t) {
  gHost->Codes.push_back(code);
  // Code 4 gets an answer of its own, which the host test expects back through opcode 66.
  return code == 4 ? 44 : 0;
}

KHostRecord gHostRecord{&HostDispatch};

KHostRecord* MakeHost(KOpcodesRecord*) {
  return &gHostRecord;
}

std::int32_t HostCallback(void* user, KAudioElementRecord*, std::int32_t opcode, void*,
                          std::int32_t) {
  static_cast<TestHost*>(user)->Callbacks.push_back(opcode);
  // Answering 2 to opcode 1 is what makes HostAnswersTwo true.
  return opcode == 1 ? 2 : 0;
}

// Doubles its input; counts its starts and stops.
class Doubler : public KAudioElement {
public:
  Doubler(TestHost& host, int outputs)
      : KAudioElement(&HostCallback, &host, 42), Parameters(2), Outputs(outputs) {
    // Set in the body because the base class is built before the Parameters member exists.
    Opcodes = &Parameters;
  }
  std::int32_t Process(KAudioBuffers& buffers) override {
    ++Processed;
    float** out = buffers.GetOutputs();
    for (int c = 0; c < InputChannels; ++c) {
      for (int i = 0; i < buffers.InputFrames; ++i) {
        // Input and output may be the same buffer; each sample is read before its own place is
        // written.
        out[c][i] = buffers.Inputs[c][i] * 2;
      }
    }
    return buffers.InputFrames;
  }
  std::int32_t ProcessAlternate(KAudioBuffers&) override {
    ++Processed;
    return -5;
  }
  std::int32_t ReadOpcodes(KOpcodes&) override { return ++Reads; }
  std::int32_t WriteOpcodes(KOpcodes&) override { return ++Writes; }
  std::int32_t Open(std::int32_t&, std::int32_t& channels, float&) override {
    if (FailOpen) {
      // Throws a plain int, so the element must catch more than the program's own exception type.
      throw 1;
    }
    OutputChannels = Outputs;
    // Cuts the channels through the reference, which is how a request for four comes back as two.
    channels = channels > 2 ? 2 : channels;
    return 0;
  }
  std::int32_t Close() override { return 0; }
  std::int32_t Start() override {
    ++Starts;
    return 0;
  }
  std::int32_t Stop() override {
    ++Stops;
    return 0;
  }
  std::int32_t NegotiateFormat(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
    return 0;
  }
  std::int32_t QueryLatency() override { return 64; }
  float GetLevel() override { return 0.5f; }

  TestOpcodes Parameters;
  int Outputs;
  int Processed = 0;
  int Reads = 0;
  int Writes = 0;
  int Starts = 0;
  int Stops = 0;
  bool FailOpen = false;
};

// Goes through the record's dispatch pointer, as an outside caller would, and not through the
// class.
std::int32_t Call(KAudioElement& e, std::int32_t opcode, void* pointer = nullptr,
                  std::int32_t value = 0) {
  KAudioElementRecord* r = e.GetRecord();
  return r->Dispatch(r, opcode, pointer, value);
}

TEST(KAudioElement, OpensMetersAndProcessesThroughItsRecord) {
  TestHost host;
  gHost = &host;
  Doubler e(host, 2);
  KFormatRecord format{262417, 4, 1.0f};
  EXPECT_EQ(0, Call(e, 3, &format));
  EXPECT_EQ(2, format.Channels) << "the adjusted values come back";
  EXPECT_TRUE(e.IsOpen());
  EXPECT_EQ(&e.Parameters.Record, e.GetRecord()->Opcodes);
  EXPECT_EQ(2, Call(e, 10));
  EXPECT_EQ(64, Call(e, 8));

  // The 9s make sure that the zeros are really written and not just left over.
  float peaks[2] = {9, 9};
  EXPECT_EQ(1, Call(e, 15, peaks));
  EXPECT_EQ(0.0f, peaks[0]) << "metering off gives zeros";

  // Opcode 9 sets the meter delay in frames; four is exactly one block of this test.
  EXPECT_EQ(1, Call(e, 9, nullptr, 4));
  EXPECT_EQ(0, Call(e, 23, nullptr, 0));
  EXPECT_EQ(0, Call(e, 19, nullptr, 0));
  KAudioBuffers b;
  ASSERT_TRUE(b.Create(0, 4, 2, false));
  b.Inputs[0][0] = 0.75f;
  b.Inputs[1][2] = -0.25f;
  KAudioElementRecord* r = e.GetRecord();
  EXPECT_EQ(4, r->Process(r, &b));
  EXPECT_EQ(1.5f, b.Inputs[0][0]);
  EXPECT_EQ(1, Call(e, 21, peaks));
  EXPECT_EQ(0.0f, peaks[0]) << "the delay of four frames holds the peak back";
  // Silence goes into the second block, so the peaks of 1.5 and 0.5 read after it can only be
  // those of the first, twice 0.75 and twice 0.25.
  std::fill(b.Inputs[0], b.Inputs[0] + 4, 0.0f);
  std::fill(b.Inputs[1], b.Inputs[1] + 4, 0.0f);
  r->Process(r, &b);
  EXPECT_EQ(1, Call(e, 21, peaks));
  EXPECT_EQ(1.5f, peaks[0]);
  EXPECT_EQ(0.5f, peaks[1]);
  std::int32_t clips[2] = {};
  EXPECT_EQ(1, Call(e, 22, clips));
  EXPECT_EQ(0, clips[0]) << "input clip counting was switched on, not the output's";

  std::int32_t values[2] = {0, 1};
  EXPECT_EQ(1, Call(e, 27, values));
  b.Inputs[0][0] = 0.5f;
  EXPECT_EQ(4, r->Process(r, &b));
  EXPECT_EQ(0.0f, b.Inputs[0][0]) << "the second value mutes";
  EXPECT_EQ(2, Call(e, 28, values));
  values[1] = 0;
  Call(e, 27, values);
  // The element itself answers -5, but a caller of the record sees -1.
  EXPECT_EQ(-1, r->ProcessAlternate(r, &b));

  float level = 0;
  EXPECT_EQ(1, Call(e, 31, &level));
  EXPECT_EQ(0.5f, level);

  // Operation1 is called with 3 and then with -1, and its answer to the -1 is what the caller
  // gets.
  EXPECT_EQ(77, r->ReadOpcodes(r, &e.Parameters.Record, 3));
  EXPECT_EQ((std::vector<std::int32_t>{3, -1}), e.Parameters.Calls);
  EXPECT_EQ(1, e.Reads);
  // Opcode 13 sets the given mode in the parameter record and has the element write its parameters
  // once.
  EXPECT_EQ(1, Call(e, 13, &e.Parameters.Record, 1));
  EXPECT_EQ(1, e.Parameters.GetMode());
  EXPECT_EQ(1, e.Writes);

  e.SetInfo(2, 3, 4, "an element name that runs well past the forty character field");
  // The field holds 40 characters, the last of them the terminating zero.
  EXPECT_EQ(39u, std::strlen(r->Name));
  EXPECT_EQ(2, r->Mode);

  e.FailOpen = true;
  // The exception doesn't leave the dispatch call: it becomes an error code, and the element that
  // was open is left closed.
  EXPECT_EQ(static_cast<std::int32_t>(KAudioElement::kOpenFailed), Call(e, 3, &format));
  EXPECT_FALSE(e.IsOpen());
  EXPECT_TRUE(e.HostAnswersTwo());
  // The log is a local of this test, so the global must not keep pointing to it.
  gHost = nullptr;
}

TEST(KAudioElement, BypassStartStopAndTheHost) {
  TestHost host;
  gHost = &host;
  Doubler e(host, 2);
  // One input channel against two outputs, which the bypass check below relies on.
  KFormatRecord format{262417, 1, 0};
  ASSERT_EQ(0, Call(e, 3, &format));
  // Opcode 64 takes a function that returns the host's record; the new host then receives codes 22
  // and 2.
  EXPECT_EQ(0, Call(e, 64, reinterpret_cast<void*>(&MakeHost)));
  EXPECT_EQ((std::vector<std::int32_t>{22, 2}), host.Codes);
  EXPECT_EQ(44, Call(e, 66));
  host.Codes.clear();

  EXPECT_EQ(0, Call(e, 6));
  EXPECT_EQ(1, e.Starts);
  EXPECT_TRUE(e.IsStarted());
  // The result is the bypass state before the call, so 0 here and 1 when it is switched off again.
  EXPECT_EQ(0, Call(e, 32, nullptr, 1));
  EXPECT_EQ(1, e.Stops) << "bypass on while started stops once";
  // The host hears 11 for the start and 12 for the stop that the bypass caused.
  EXPECT_EQ((std::vector<std::int32_t>{11, 12}), host.Codes);

  KAudioBuffers b;
  ASSERT_TRUE(b.Create(0, 4, 2, false));
  b.Inputs[0][1] = 0.25f;
  KAudioElementRecord* r = e.GetRecord();
  EXPECT_EQ(4, r->Process(r, &b));
  // While bypassed the element's own Process isn't called, and so the sample stays 0.25 and is not
  // doubled.
  EXPECT_EQ(0, e.Processed);
  EXPECT_EQ(0.25f, b.Inputs[1][1]) << "channel 0 copied to channel 1";
  EXPECT_EQ(0.25f, b.Inputs[0][1]);

  EXPECT_EQ(1, Call(e, 32, nullptr, 0));
  // Leaving the bypass starts the element again, because it was started before.
  EXPECT_EQ(2, e.Starts);
  EXPECT_EQ(0, Call(e, 4));
  EXPECT_EQ(2, e.Stops);
  EXPECT_FALSE(e.IsOpen());
  EXPECT_EQ(-2, e.Parameters.GetMode()) << "closing writes the parameters in mode -2";
  host.Codes.clear();
  EXPECT_EQ(0, Call(e, 65));
  // Letting go of the host sends it 3 and 5 before the pointer in the record is cleared.
  EXPECT_EQ((std::vector<std::int32_t>{3, 5}), host.Codes);
  EXPECT_EQ(nullptr, r->Host);
  gHost = nullptr;
}

TEST(KAudioElement, FormatChangesReopenAndLockedMetersStayOn) {
  TestHost host;
  gHost = &host;
  Doubler e(host, 2);
  KFormatRecord format{262417, 2, 0};
  ASSERT_EQ(0, Call(e, 3, &format));
  // Opcode 71 takes a finished host record directly and, unlike 64, sends the host nothing.
  Call(e, 71, &gHostRecord);
  // Only the third field differs from the open format, and that doesn't count as a change.
  KFormatRecord same{262417, 2, 5.0f};
  EXPECT_EQ(0, Call(e, 5, &same));
  EXPECT_EQ(2, same.Channels);
  EXPECT_EQ(262417, same.Format);
  EXPECT_EQ(0.0f, same.Value) << "an unchanged format only answers the output side";
  EXPECT_TRUE(host.Codes.empty());

  // The element is started first, so the format change has to stop it and start it again.
  EXPECT_EQ(0, Call(e, 6));
  host.Codes.clear();
  KFormatRecord other{33029, 1, 0};
  EXPECT_EQ(0, Call(e, 5, &other));
  EXPECT_TRUE(e.IsOpen());
  EXPECT_EQ(1, Call(e, 10)) << "reopened with the new channels";
  EXPECT_EQ((std::vector<std::int32_t>{12, 6, 11}), host.Codes)
      << "the reopening stops, the host hears the format, the element starts again";

  // The value 1 locks the meter; after that, switching it off or on answers -1 and changes
  // nothing.
  EXPECT_EQ(0, Call(e, 17, nullptr, 1));
  EXPECT_EQ(-1, Call(e, 18));
  EXPECT_EQ(-1, Call(e, 17)) << "a locked meter stays on";
  EXPECT_EQ(0, Call(e, 25, nullptr, 0));
  // The call answers the state before it, so the first gives 1 and the second 0.
  EXPECT_EQ(1, Call(e, 26));
  EXPECT_EQ(0, Call(e, 26));
  gHost = nullptr;
}

} // namespace
