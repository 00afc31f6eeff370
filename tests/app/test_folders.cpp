// Where the program finds and puts its files when installed, and the window's
// desktop conventions: Page Down / Page Up and the status line after Save.
#include "app/MainForm.h"
#include "record/Record.h"
#include "ui/Folders.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        path_ = fs::temp_directory_path() /
                ("app_folder_tests_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    QString Q(const std::string& sub = {}) const {
        return QString::fromStdString((sub.empty() ? path_ : path_ / sub).string());
    }
    void Write(const std::string& sub, const std::string& text) const {
        fs::create_directories((path_ / sub).parent_path());
        std::ofstream(path_ / sub, std::ios::binary) << text;
    }
    void Mkdir(const std::string& sub) const { fs::create_directories(path_ / sub); }

private:
    fs::path path_;
};

TEST(SaveFolder, PortableResultsWhenWritableElseDocumentsCreated) {
    TempFolder t;
    t.Mkdir("program/Results");
    EXPECT_EQ(ui::SaveFolder(t.Q("program"), t.Q("docs")), t.Q("program/Results/"));
    EXPECT_FALSE(fs::exists(t.Q("docs").toStdString()));

    // No Results/ beside the program, as when installed: the documents folder's
    // Milman/Results/, made with every missing parent.
    t.Mkdir("installed/bin");
    EXPECT_EQ(ui::SaveFolder(t.Q("installed/bin/"), t.Q("docs")), t.Q("docs/Milman/Results/"));
    EXPECT_TRUE(fs::is_directory(t.Q("docs/Milman/Results").toStdString()));
    // Made once, found the next time.
    EXPECT_EQ(ui::SaveFolder(t.Q("installed/bin/"), t.Q("docs/")), t.Q("docs/Milman/Results/"));

    // A file named Results beside the program is no folder to write into.
    t.Write("odd/Results", "x");
    EXPECT_EQ(ui::SaveFolder(t.Q("odd"), t.Q("docs")), t.Q("docs/Milman/Results/"));
}

TEST(SaveFolder, ReadOnlyResultsFolderFallsBackToDocuments) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into a read-only folder; the installed layout is "
                        "covered by the folder missing";
    }
    TempFolder t;
    t.Mkdir("program/Results");
    fs::permissions(t.Q("program/Results").toStdString(),
                    fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ui::SaveFolder(t.Q("program"), t.Q("docs")), t.Q("docs/Milman/Results/"));
    fs::permissions(t.Q("program/Results").toStdString(), fs::perms::owner_all);
}

TEST(SaveFolder, FailsNamingTheFolderWhenItCannotBeMade) {
    TempFolder t;
    // A file where the Milman folder should be: no user, root included, gets past it.
    t.Write("docs/Milman", "not a folder");
    try {
        ui::SaveFolder(t.Q("program"), t.Q("docs"));
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Cannot create folder " + t.Q("docs/Milman/Results/").toStdString()),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(": "), std::string::npos) << message;
    }
}

TEST(OpenStartFolder, DataBesideTheProgramThenLastFileThenDocuments) {
    TempFolder t;
    t.Mkdir("portable/Data");
    t.Mkdir("installed/bin");
    t.Write("records/a.Result", "");
    struct Case {
        QString program;
        QString lastFile;
        QString expected;
    };
    const Case cases[] = {
        {t.Q("portable/"), {}, t.Q("portable/Data")},
        {t.Q("portable"), t.Q("records/a.Result"), t.Q("portable/Data")},
        {t.Q("installed/bin/"), t.Q("records/a.Result"), t.Q("records")},
        {t.Q("installed/bin/"), {}, t.Q("docs")},
        // The last file's folder has gone since.
        {t.Q("installed/bin/"), t.Q("gone/a.Result"), t.Q("docs")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::OpenStartFolder(c.program, c.lastFile, t.Q("docs")), c.expected)
            << c.program.toStdString() << " / " << c.lastFile.toStdString();
    }
}

// A dialog given a folder's text looks for the folder that text names: a name
// that is not valid UTF-8 comes back as another, missing folder, and the
// dialog would open the working folder.
TEST(DialogStartFolder, TheFolderWhenItCanBeNamedElseDocumentsElseHome) {
    TempFolder t;
    const std::string root = t.Q().toStdString();
    t.Mkdir("Отдел");
    t.Mkdir("docs");
    t.Mkdir("\xff\xfe");
    t.Write("a.Result", "");
    struct Case {
        std::string folder;
        QString documents;
        QString expected;
    };
    const Case cases[] = {
        {root + "/Отдел", t.Q("docs"), t.Q("Отдел")},
        {root + "/\xff\xfe", t.Q("docs"), t.Q("docs")},
        {root + "/gone", t.Q("docs"), t.Q("docs")},
        {root + "/a.Result", t.Q("docs"), t.Q("docs")},
        {{}, t.Q("docs"), t.Q("docs")},
        // No documents folder either: the home folder, never the working one.
        {root + "/\xff\xfe", t.Q("no-docs"), QDir::homePath()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::DialogStartFolder(c.folder, c.documents), c.expected)
            << c.folder << " / " << c.documents.toStdString();
    }
}

// Sets environment variables for a test's lifetime and puts them back after.
class TEnvironment {
public:
    TEnvironment() = default;
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;
    ~TEnvironment() {
        for (const auto& [name, value] : saved_) {
            Put(name, value);
        }
    }
    // Sets `name` to `value`, or unsets it when `value` is null.
    void Set(const std::string& name, const char* value) {
        if (std::none_of(saved_.begin(), saved_.end(),
                         [&](const auto& entry) { return entry.first == name; })) {
            saved_.emplace_back(name, qEnvironmentVariableIsSet(name.c_str())
                                          ? std::optional(qgetenv(name.c_str()))
                                          : std::nullopt);
        }
        Put(name, value == nullptr ? std::nullopt : std::optional(QByteArray(value)));
    }

private:
    static void Put(const std::string& name, const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(name.c_str(), *value);
        } else {
            qunsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<QByteArray>>> saved_;
};

// Qt reads the home folder from HOME alone and takes "/" without it; the
// password database's home folder stands in for a HOME unset or relative.
TEST(OpenStartFolder, DocumentsOfTheUsersHomeWhenHomeIsUnsetOrRelative) {
    const passwd* user = ::getpwuid(::geteuid());
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/') {
        GTEST_SKIP() << "the password database names no home folder for this user";
    }
    const QString documents =
        QDir::cleanPath(QFile::decodeName(user->pw_dir) + QStringLiteral("/Documents"));
    TempFolder t;
    t.Mkdir("installed/bin");
    TEnvironment environment;
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home", "~"}) {
        environment.Set("HOME", home);
        EXPECT_EQ(ui::OpenStartFolder(t.Q("installed/bin/"), {}), documents)
            << "HOME=" << (home == nullptr ? "(unset)" : home);
    }
    // An absolute HOME is the home folder, as before.
    environment.Set("HOME", t.Q("home").toUtf8().constData());
    environment.Set("XDG_CONFIG_HOME", t.Q("home/.config").toUtf8().constData());
    EXPECT_EQ(ui::OpenStartFolder(t.Q("installed/bin/"), {}), t.Q("home/Documents"));
}

TEST(NeighbourRecordFile, NameOrderOverRecordFilesOnly) {
    TempFolder t;
    for (const char* name : {"b.Result", "a.Result", "c.Result", "B.Result", "notes.txt",
                             "d.Result.bak", ".Result", "10.Result", "9.Result"}) {
        t.Write(std::string("f/") + name, "");
    }
    t.Mkdir("f/e.Result"); // a folder, not a record
    EXPECT_EQ(ui::RecordFilesOf(t.Q("f")), (QStringList{"10.Result", "9.Result", "B.Result",
                                                        "a.Result", "b.Result", "c.Result"}));

    const QString f = t.Q("f/");
    struct Case {
        const char* from;
        int step;
        QString expected;
    };
    const Case cases[] = {
        {"a.Result", 1, f + "b.Result"},
        {"b.Result", 1, f + "c.Result"},
        {"c.Result", 1, {}},
        {"a.Result", -1, f + "B.Result"},
        {"10.Result", -1, {}},
        {"10.Result", 1, f + "9.Result"},
        // A file gone since it was opened still has its neighbours by name.
        {"ab.Result", 1, f + "b.Result"},
        {"ab.Result", -1, f + "a.Result"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::NeighbourRecordFile(f + c.from, c.step), c.expected)
            << c.from << " " << c.step;
    }
}

// The window with the program folder of an installed program (no Data/, no
// Results/) and a documents folder of its own.
class InstalledWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        t_ = std::make_unique<TempFolder>();
        t_->Mkdir("prefix/bin");
        t_->Mkdir("home");
        qputenv("HOME", t_->Q("home").toUtf8());
        qputenv("XDG_CONFIG_HOME", t_->Q("home/.config").toUtf8());
        form_ = std::make_unique<app::TForm1>();
        form_->SetProgramFolder(t_->Q("prefix/bin/"));
        form_->show();
    }
    void TearDown() override {
        form_.reset();
        t_.reset();
    }
    QString Record(const std::string& name, const std::string& text) {
        t_->Write("records/" + name, text);
        return t_->Q("records/" + name);
    }
    std::unique_ptr<TempFolder> t_;
    std::unique_ptr<app::TForm1> form_;
};

TEST_F(InstalledWindowTest, SaveWritesIntoDocumentsAndTheStatusLineNamesIt) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_EQ(documents, t_->Q("home/Documents"));
    EXPECT_EQ(form_->StatusText(), QString());
    form_->OpenRecordFile(
        Record("11111.Milman.Result", record::JoinRecordText(record::SampleRecord())));
    form_->mmSave->trigger();
    const QString results = documents + "/Milman/Results";
    for (const char* name : {"11111.Milman.An.rtf", "11111.Milman.Ож.gif", "11111.Milman.Pa.gif",
                             "11111.Milman.ЭП.gif"}) {
        EXPECT_TRUE(QFileInfo(results + "/" + QString::fromUtf8(name)).isFile()) << name;
    }
    EXPECT_TRUE(form_->StatusText().contains(results)) << form_->StatusText().toStdString();
    EXPECT_TRUE(form_->StatusText().contains("Open folder")) << form_->StatusText().toStdString();
}

TEST_F(InstalledWindowTest, PageDownAndUpWalkTheFolderAndABadFileChangesNothing) {
    const std::string sample = record::JoinRecordText(record::SampleRecord());
    const QString first = Record("a.Result", sample);
    Record("b.Result", "not a record\n");
    Record("c.Result", sample);
    form_->OpenRecordFile(first);
    const QStringList shown = form_->InterLines();

    const auto press = [this](Qt::Key key) {
        for (QAction* action : form_->actions()) {
            if (action->shortcut() == QKeySequence(key)) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no action for the key";
    };
    // b.Result is no record: its message shows, and the window keeps a.Result.
    int messages = 0;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++messages;
            box->done(QMessageBox::Ok);
        }
    });
    answer.start();
    press(Qt::Key_PageDown);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(form_->OutputBaseName(), "a");
    EXPECT_EQ(form_->InterLines(), shown);
    // The next press moves on past it.
    press(Qt::Key_PageDown);
    EXPECT_EQ(form_->OutputBaseName(), "c");
    press(Qt::Key_PageDown); // the last one: nothing further
    EXPECT_EQ(form_->OutputBaseName(), "c");
    press(Qt::Key_PageUp); // b.Result again
    EXPECT_EQ(messages, 2);
    press(Qt::Key_PageUp);
    EXPECT_EQ(form_->OutputBaseName(), "a");
}

} // namespace
