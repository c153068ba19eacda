// Kemro5Installer: the application with its one window, which closes when the window does.

#include "contentview.h"

#include <kemro/platform/application.h>

#include <clocale>

namespace {

using namespace kemro;

class AppDelegate : public platform::AppDelegate {
public:
    bool applicationShouldTerminateAfterLastWindowClosed() override { return true; }
};

/// The application: one window, exactly as big as its content.
class Kemro5InstallerApp {
public:
    int run() {
        auto &application = platform::Application::shared();
        auto view = std::make_shared<installer::ContentView>(installer::Services{
            application.mainQueue(),
            application.globalQueue(),
            platform::Pasteboard::general(),
            platform::Elevation::system(),
            platform::InputSourceRegistry(),
            [&application] { application.terminate(); },
        });
        return application.run(
            appDelegate, {"Kemro5Installer", 400, 400, false, [view] { return view->body(); }});
    }

private:
    AppDelegate appDelegate;
};

} // namespace

int main() {
    std::setlocale(LC_ALL, "");
    return Kemro5InstallerApp().run();
}
