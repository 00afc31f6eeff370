// Where the program finds and puts its files, in the portable layout (a program
// folder holding Data/ and a writable Results/, as the build lays out) and when
// installed (the program folder read-only, the data under share/milman/).
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

class QWidget;

#include <string>

namespace ui {

// The program's settings: the user's choices kept from one start to the next.
QSettings ProgramSettings();

// Where Save and PDF… write: Results/ in the program folder when that exists
// and is writable, or when it is missing from a writable program folder that
// holds Data/ (the portable layout), else <documents>/Milman/Results/. A
// missing folder is made; throws "Cannot create folder <folder>: <reason>"
// when it can't be. Both folders end in "/".
QString SaveFolder(const QString& programFolder, const QString& documentsFolder);
// The same with the user's documents folder as the desktop defines it.
QString SaveFolder(const QString& programFolder);

// Where the Open dialog starts: Data/ in the program folder where it exists;
// else the folder of the last file opened in this run (when it still exists);
// else the documents folder.
QString OpenStartFolder(const QString& programFolder, const QString& lastOpenedFile,
                        const QString& documentsFolder);
QString OpenStartFolder(const QString& programFolder, const QString& lastOpenedFile);

// Where a dialog about a folder's files starts: `folder` (the system's bytes)
// when it is a folder and Qt's text can name it; else the documents folder,
// or the home folder while that is missing. A name that is not valid UTF-8
// has no text that leads back to it: a dialog given its text would look for
// another, missing folder and open the working folder instead.
QString DialogStartFolder(const std::string& folder, const QString& documentsFolder);
QString DialogStartFolder(const std::string& folder);

// Asks where a page goes, offering `offered`: the path typed, ending in
// ".pdf" (added when missing), or empty when the user cancels.
QString AskPdfPath(QWidget* parent, const QString& title, const QString& offered);

// The ".Result" files of a folder (names only), in name order.
QStringList RecordFilesOf(const QString& folder);
// The record file that follows (step 1) or precedes (step -1) the given one in
// its folder, in name order, as a full path; empty at either end. The given
// file need not exist any more: its neighbours are found by name.
QString NeighbourRecordFile(const QString& file, int step);

} // namespace ui
