// The fonts a program folder carries beside the program (fonts/*.ttf), for
// systems that lack the ones the charts and pages ask for: the Windows
// build's portable folder carries the Liberation fonts, which Linux has from
// its packages. The charts ask for "Arial" and the record's text for "Courier
// New", whose metrics the Liberation fonts share.
#pragma once

#include <QString>

namespace chart {

// Loads every font in `programFolder`/fonts into the application's fonts and
// lets the Liberation fonts stand for Arial, Courier New and MS Sans Serif.
// Nothing happens when the folder has no fonts/. Needs a QGuiApplication.
void LoadCarriedFonts(const QString& programFolder);

} // namespace chart
