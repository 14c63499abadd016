// The program's texts: positions 0 to 2482 of the language's string file,
// bound once at start-up by BindLocalizedTexts to the texts of the mapped file
// and read through ProgramText from then on. Position N has the message id
// kFirstProgramTextId + N, below every id of the foundation and the framework,
// so that the program's entries open the file's table, which is sorted by id.
#ifndef PROGRAM_SHELL_LOCALIZEDTEXTS_H
#define PROGRAM_SHELL_LOCALIZEDTEXTS_H

constexpr int kProgramTextCount = 2483;
constexpr int kFirstProgramTextId = 15000;

// Positions the code names, each once, beside the list of every name.
enum EProgramText : int {
  kTextPresetFilter = 1798,        // %s the extension (name), %s the extension (pattern)
  kTextPresetOutsideFolder = 1799, // %s the preset folder
  kTextPresetLoadFailed = 1902,    // %s the preset's name
  kTextPresetNoFileForSlot = 1903,
  kTextPresetNoName = 1904,
  kTextPresetUntitled = 2389,
  kTextChooseBackupPlan = 2225, // the document chooser's captions by template
  kTextChooseCdProject = 2226,
  kTextChooseAudioMontage = 2231,
  kTextModalOk = 2395, // buttons 1 and 2 of an OK/Apply dialog run modally
  kTextModalCancel = 2396,
  kTextFeedbackNotSent = 1700, // the message went to the clipboard and the mail program
  kTextFeedbackSent = 1701,
  kTextFeedbackNote = 1702, // shown with the user's message
};

// Every named position, for the test that each has its text.
extern EProgramText const kNamedProgramTexts[];
extern int const kNamedProgramTextCount;

// Binds every position to its text in the string file mapped at fileStart
// (the table's head: a reserved word, the entry count, then {id, offset}
// pairs). The file has been checked by the foundation's NotifyStringTable;
// positions beyond a shorter table stay unbound. Null unbinds everything.
void BindLocalizedTexts(char const* fileStart);

// Whether the string file of size bytes at fileStart holds the program's
// texts: at least kProgramTextCount entries in a table that lies inside the
// file, and for each program position an offset inside the file whose text
// ends with a zero byte before the file does.
bool CheckProgramStringFile(char const* fileStart, unsigned long size);

// The binder of the early-start-up record: checks the mapped string file
// (its size is the mapping's) and binds it. A file that fails the check
// throws the damaged-file exception, which stops the start as a missing
// resource library does.
void BindStringFile(void const* fileStart);

// The text at the position: "" while unbound and outside the positions.
char const* ProgramText(int position);
// The slot that holds the position's text (null while unbound), for texts
// read when they are needed by what is built before the binding, such as
// the descriptions of undo operation kinds. Null outside the positions.
char const** ProgramTextSlot(int position);

#endif
