// The system's file selector answered from a timer, as a person would: a
// name typed into its name box and OK pressed, or Cancel.
#ifndef PROGRAM_AUDIO_DOCUMENT_TESTS_SELECTORANSWER_H
#define PROGRAM_AUDIO_DOCUMENT_TESTS_SELECTORANSWER_H

#include <windows.h>

#include <string>

namespace AudioTest {

bool IsFileSelector(HWND window);
// Types the name (empty: cancels) once the selector shows.
void AnswerFileSelector(std::string const& typed);

} // namespace AudioTest

#endif
