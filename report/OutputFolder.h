// The folder that a program writes report files into, made by one rule for
// every program (Make), and the name of every file it writes there: a record's report
// (<stem>.An.rtf and the three chart pictures), its page (<stem>.pdf), and the files about a whole
// run (the tables, the group, compare and retest files). Save, PDF… and Print to File in the
// desktop program and every file of milman-report are named here.
#pragma once

#include "platform/Exceptions.h"
#include "report/Save.h"
#include "study/Stems.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class TAtomicFileSet;
} // namespace platform

namespace report {

// The stems of the files about a whole run: a group's page, and a study's
// tables and pages.
inline constexpr std::string_view kGroupStem = "group";
using study::kChangesStem;
using study::kCompareStem;
using study::kHistoryChangeStem;
using study::kHistoryStem;
using study::kRetestStem;
using study::kScoresStem;
using study::kSummaryStem;
using study::kUnpairedStem;

// A respondent's code as a file name: the code itself where any system takes
// it as one, else with each character that some system refuses (a slash or
// backslash, a control character, one of <>:"|?*) as '_', and a name of dots
// alone, a trailing dot or space, a device's name (CON, NUL, COM1, …) or one
// longer than 100 bytes made harmless; a changed code ends in '~' and eight hex digits of the
// code's hash, so that two codes never share a file.
std::string CodeFileName(std::string_view code);

// history/<CodeFileName>: the stem of a respondent's history page.
std::string HistoryPageStem(std::string_view code);

// A folder that cannot take files: it cannot be made, is no folder, or
// refuses a new file. "Cannot use output folder <folder>: <reason>"; each
// program words it for its user from Folder() and Reason().
class EOutputFolderError : public platform::Exception {
public:
    EOutputFolderError(std::string folder, std::string reason);
    const std::string& Folder() const { return folder_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string folder_;
    std::string reason_;
};

class TOutputFolder {
public:
    // `folder` empty for the current folder; a '/' is added when missing.
    explicit TOutputFolder(std::string folder);

    // Empty, or ending in '/'.
    const std::string& Path() const { return path_; }

    // Makes the folder with its parents when missing, and proves that a file
    // can be created in it, so that a run fails before it starts rather than
    // at its first file. Throws EOutputFolderError naming the folder as given.
    void Make() const;

    // Makes the folder that the files of `stem` go into ("sub/x" goes into
    // sub/ below this folder), with its parents. A folder that cannot be made
    // shows when its first file is created, as "Cannot create file <path>:
    // <reason>" with the system's reason, like every other failure to write.
    void MakeFor(std::string_view stem = {}) const;

    // <stem>.An.rtf, <stem>.Ож.gif, <stem>.Pa.gif, <stem>.ЭП.gif.
    TReportPaths Report(std::string_view stem) const;
    // <stem>.pdf
    std::string Pdf(std::string_view stem) const { return File(stem, "pdf"); }
    // <stem>.<extension>
    std::string File(std::string_view stem, std::string_view extension) const;

    // Puts the units of files written into this folder in place with two
    // syncs of its file system for all of them (platform::CommitSets).
    void Commit(std::span<platform::TAtomicFileSet* const> units,
                const std::function<void(std::size_t, const std::exception&)>& failed) const;

private:
    std::string given_;
    std::string path_;
};

// Makes the folder that holds `path`, with its parents, by the rule of
// TOutputFolder::MakeFor.
void MakeFolderOf(const std::string& path);

} // namespace report
