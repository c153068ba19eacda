// The process's one Application; its window loop is the back end's.

#include <kemro/platform/application.h>

namespace kemro::platform {

AppDelegate::~AppDelegate() = default;

Application &Application::shared() {
    static Application application;
    return application;
}

} // namespace kemro::platform
