// The Figures window: the figures of the record the main window shows, each
// sphere's gaps (real − ideal), d and its parts, r, and, with a reference
// group chosen, where each of the 32 scores stands in that group, under the
// note that the group is local and no norms. Descriptive numbers only.
#pragma once

#include "analysis/Standing.h"
#include "record/Record.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QTableWidget;

namespace app {

// What the window shows.
struct TFiguresContent {
    QString Record; // the record's name; empty while none is shown
    record::TMotivationalProfile Profile{};
    bool ReferenceChosen = false;
    bool ReferenceReading = false; // chosen, and its records are being read
    QString ReferenceName;
    // The group's n: without the respondent's own record when it is a member.
    std::size_t ReferenceCount = 0;
    // The record's standing, once a chosen group is read.
    std::optional<analysis::TStanding> Standing;
    QStringList NotRead; // the group's files not read, one line each
};

class TFiguresWindow : public QWidget {
    Q_OBJECT

public:
    // Opens the next (1) or previous (-1) record in the main window.
    using TStep = std::function<void(int step)>;

    explicit TFiguresWindow(TStep step, QWidget* parent = nullptr);

    void Show(const TFiguresContent& content);

    // The general life (0) or work/study (1) sphere's table: the seven gaps,
    // d, level, spread, shape and r, as shown.
    const QTableWidget& SphereTable(std::size_t sphere) const { return *spheres_[sphere]; }
    // The 32 scores' value, z, T, PR and sten; hidden without a group read.
    const QTableWidget& StandingTable() const { return *standing_; }
    QString Note() const;
    QStringList NotReadLines() const;

private:
    void CreateSphereTable(std::size_t sphere);
    void CreateStandingTable();
    void CreateCommands();
    void ShowSphere(std::size_t sphere, const TFiguresContent& content);
    void ShowStanding(const analysis::TStanding& standing);
    void ShowNote(const TFiguresContent& content);

    TStep step_;
    std::array<QTableWidget*, 2> spheres_{};
    QTableWidget* standing_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* notReadTitle_ = nullptr;
    QListWidget* notRead_ = nullptr;
};

} // namespace app
