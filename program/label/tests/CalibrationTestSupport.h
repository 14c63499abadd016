// The printer calibration is one registry for the whole process: a test that
// prints or calibrates starts with it empty and leaves it as it found it.
#ifndef PROGRAM_LABEL_TESTS_CALIBRATIONTESTSUPPORT_H
#define PROGRAM_LABEL_TESTS_CALIBRATIONTESTSUPPORT_H

#include "program/label/PrinterCalibration.h"
#include "program/shell/tests/ProgramTestSupport.h"

namespace LabelTest {

class TCalibrationTest : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    Saved = CalibrationRegistry();
    CalibrationRegistry() = TCalibrationRegistry();
  }
  void TearDown() override {
    CalibrationRegistry() = Saved;
    TLanguageFilesTest::TearDown();
  }

private:
  TCalibrationRegistry Saved;
};

} // namespace LabelTest

#endif
