#include "platform/runtime/App.h"

namespace runtime {

App& App::current() {
    static App app{u"C:\\Folivex", u"Folivex", u"folivex", 320, 240};
    return app;
}

}  // namespace runtime
