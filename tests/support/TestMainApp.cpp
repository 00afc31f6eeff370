// The main() of the test programs of the desktop program's windows: the
// program's own application object with its menu bar style, on the offscreen
// platform. Translations are not installed: a suite that wants them installs
// them itself before its first test.
#include "app/Application.h"
#include "app/MenuBarStyle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The program's settings of this run alone, in a folder of its own: never
    // the user's (a zoom or a window place left there would change what the
    // windows show), nor those of a suite running at the same time.
    char settings[] = "/tmp/milman-test-settings-XXXXXX";
    if (mkdtemp(settings) == nullptr) {
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", settings);
    struct TRemove {
        const char* Folder;
        ~TRemove() {
            std::error_code ignored;
            std::filesystem::remove_all(Folder, ignored);
        }
    } remove{settings};
    // Widgets without a display, also when the tests are only being listed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    app::TApplication application(argc, argv);
    QApplication::setStyle(new app::TMenuBarStyle);
    return RUN_ALL_TESTS();
}
