// The program's name and version and the maker's product family, named once
// for every floor that shows or sends them (the settings, the about box, the
// system report and the feedback mail).
#ifndef PROGRAM_SHELL_PROGRAMIDENTITY_H
#define PROGRAM_SHELL_PROGRAMIDENTITY_H

constexpr char kProgramName[] = "Carvossa";
constexpr char kProgramVersion[] = "1.00a (build 74)";
constexpr char kProductFamily[] = "Orvelle";

#endif
