// A page of a run as a file in its output folder, added to the run's unit of
// files. The tables go there through the study's table sets
// (study::AddTableSet).
#pragma once

#include "platform/AtomicFileSet.h"

#include <QByteArray>

#include <string>

namespace milman_report {

// Adds a rendered document (a PDF page) to a unit of files.
void AddPdf(platform::TAtomicFileSet& files, const std::string& path, const QByteArray& bytes);

} // namespace milman_report
