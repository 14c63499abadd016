// The EQ scene of the processors' screenshot program.
#ifndef PROGRAM_AUDIO_PROCESSING_TESTS_PROCESSORSSHOWCASEEQ_H
#define PROGRAM_AUDIO_PROCESSING_TESTS_PROCESSORSSHOWCASEEQ_H

// The EQ dialog, modal, until it is closed.
void ShowEqScene();

#endif
